// The reference-counted base of the layer's object interfaces (graphics device,
// input devices). Ownership follows the Windows rule: a creator hands out a
// pointer holding one reference, Release() returns the number of references
// left, and the object is destroyed when it reaches zero.
#pragma once

#include "Platform/PlatformTypes.h"

class IUnknown {
  public:
    // E_NOINTERFACE: this layer hands out interfaces only through their creators.
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObj) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    virtual ~IUnknown() = default;
};

typedef IUnknown* LPUNKNOWN;
