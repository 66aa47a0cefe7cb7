// The two roundings of all text measuring and layout. A fraction of exactly
// one half rounds down, negative values toward zero; RoundNZ never gives 0,
// so that no glyph measures nothing.
#pragma once

namespace zelcore {

inline float TextRound(float x)
{
    const float whole = static_cast<float>(static_cast<long long>(x));
    if (x < 0) return whole;
    return x - whole > 0.5f ? whole + 1.0f : whole;
}

inline float TextRoundNZ(float x)
{
    const float r = TextRound(x);
    if (r != 0.0f) return r;
    return x >= 0 ? 1.0f : -1.0f;
}

} // namespace zelcore
