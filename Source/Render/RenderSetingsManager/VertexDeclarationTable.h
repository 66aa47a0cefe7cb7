// The fixed list of named vertex layouts the engine draws with, in build order.
// The part of a name before the first underscore is interleaved in stream 0;
// each part after an underscore is a stream of its own.
#pragma once

#include <cstddef>

#include "Platform/Device/D3D9Types.h"

namespace zelcore {

struct SVertexDeclarationRow {
    const char* m_Name;
    // Closed by D3DDECL_END().
    const D3DVERTEXELEMENT9* m_Elements;
};

constexpr std::size_t kVertexDeclarationCount = 24;

// The rows in build order; the array has kVertexDeclarationCount entries.
const SVertexDeclarationRow* VertexDeclarationRows();

} // namespace zelcore
