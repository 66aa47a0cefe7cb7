// The reason a reader gives when it refuses an image, kept per thread so that
// the caller of DecodeImage can say why a file was refused.
#pragma once

namespace zelplat {

// Records reason (a string that outlives the thread, such as a literal) as
// the current failure and returns false, for `return RefuseImage("...")`.
bool RefuseImage(const char* reason);
void ClearImageFailure();

} // namespace zelplat
