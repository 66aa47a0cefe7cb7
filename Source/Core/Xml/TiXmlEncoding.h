// Text encodings a document can be loaded with.
#pragma once

namespace zelcore {

enum TiXmlEncoding {
    // Byte order marks decide: UTF-16 (either order) or UTF-8; no mark means UTF-8.
    TiXmlEncodingDetect = 0,
    // The bytes are UTF-8 whatever they begin with.
    TiXmlEncodingUtf8 = 1
};

} // namespace zelcore
