# System libraries of the platform layer, found through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZEL_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ZEL_EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(ZEL_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZEL_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(ZEL_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)

find_path(ZEL_STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
