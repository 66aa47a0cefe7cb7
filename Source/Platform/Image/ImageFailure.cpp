/*
 * Keeps one refusal reason per thread; a refusal overwrites it, a clear empties it, and only the
 * pointer is stored.
 */
#include "Platform/Image/ImageFailure.h"

#include "Platform/Image/ImageDecoder.h"

namespace zelplat {

namespace {

thread_local const char* t_Reason = "";

} // namespace

bool RefuseImage(const char* reason)
{
    t_Reason = reason != nullptr ? reason : "";
    return false;
}

void ClearImageFailure()
{
    t_Reason = "";
}

const char* ImageFailureReason()
{
    return t_Reason;
}

} // namespace zelplat
