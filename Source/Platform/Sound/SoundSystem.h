// The sound library's root object, which the core creates and hands to the
// game. The library itself asks nothing of it beyond its construction and
// destruction, so on this platform it holds nothing yet.
#pragma once

namespace zelsound {

class CSoundSystem {
  public:
    CSoundSystem() {}
    ~CSoundSystem() {}
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;
};

} // namespace zelsound
