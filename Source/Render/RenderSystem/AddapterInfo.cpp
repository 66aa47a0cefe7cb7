// Builds the adapter table once from the Direct3D adapter queries and answers
// searches and checks from it without asking Direct3D again.
#include "Render/RenderSystem/AddapterInfo.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace zelcore {

namespace {

// Tried in this order both as display and as back-buffer formats, so the
// back-buffer lists come out in this order of preference.
constexpr D3DFORMAT CANDIDATE_FORMATS[] = {D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5,
                                           D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10};

// Tried from left to right, and the first one that matches is taken, so D16 wins wherever it is
// supported.
constexpr D3DFORMAT DEPTH_FORMATS[] = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D15S1};

constexpr UINT ADAPTER = D3DADAPTER_DEFAULT;

// The bit count is the storage size of a whole pixel, unused bits included: X8R8G8B8 counts as 32,
// not 24.
struct SFormatDesc {
    D3DFORMAT m_Format;
    const char* m_Name;
    int m_Bits;
};

constexpr SFormatDesc FORMAT_TABLE[] = {
    {D3DFMT_R8G8B8, "R8G8B8", 24},
    {D3DFMT_A8R8G8B8, "A8R8G8B8", 32},
    {D3DFMT_X8R8G8B8, "X8R8G8B8", 32},
    {D3DFMT_R5G6B5, "R5G6B5", 16},
    {D3DFMT_X1R5G5B5, "X1R5G5B5", 16},
    {D3DFMT_A1R5G5B5, "A1R5G5B5", 16},
    {D3DFMT_A4R4G4B4, "A4R4G4B4", 16},
    {D3DFMT_R3G3B2, "R3G3B2", 8},
    {D3DFMT_A8, "A8", 8},
    {D3DFMT_A8R3G3B2, "A8R3G3B2", 16},
    {D3DFMT_X4R4G4B4, "X4R4G4B4", 16},
    {D3DFMT_A2B10G10R10, "A2B10G10R10", 32},
    {D3DFMT_A8B8G8R8, "A8B8G8R8", 32},
    {D3DFMT_X8B8G8R8, "X8B8G8R8", 32},
    {D3DFMT_G16R16, "G16R16", 32},
    {D3DFMT_A2R10G10B10, "A2R10G10B10", 32},
    {D3DFMT_A16B16G16R16, "A16B16G16R16", 64},
    {D3DFMT_A8P8, "A8P8", 16},
    {D3DFMT_P8, "P8", 8},
    {D3DFMT_L8, "L8", 8},
    {D3DFMT_A8L8, "A8L8", 16},
    {D3DFMT_A4L4, "A4L4", 8},
    {D3DFMT_L6V5U5, "L6V5U5", 16},
    {D3DFMT_A2W10V10U10, "A2W10V10U10", 32},
};

// A format outside the table gives null. Callers turn that into a size of 0 or an untouched name.
const SFormatDesc* FindFormatDesc(D3DFORMAT format)
{
    for (const SFormatDesc& desc : FORMAT_TABLE) {
        if (desc.m_Format == format) return &desc;
    }
    return nullptr;
}

// Orders sizes by width and then by height, so 1280x720 comes before 1280x1024 and both come after
// 1024x768. AddMode relies on this order to find a size's place.
bool IsSmallerSize(const SBackBufferFormatInfo& a, UINT width, UINT height)
{
    return a.m_Width < width || (a.m_Width == width && a.m_Height < height);
}

// Keeps the rates ascending; an equal rate goes before the one already there,
// so a rate reported twice is listed twice.
void InsertRate(std::vector<UINT>& rates, UINT rate)
{
    rates.insert(std::lower_bound(rates.begin(), rates.end(), rate), rate);
}

// Adds one usable mode to the sorted size list, merging it into its size.
void AddMode(std::vector<SBackBufferFormatInfo>& modes, const D3DDISPLAYMODE& mode)
{
    // Finds the first size that is not smaller, which is either the same size or the place to
    // insert before. With 800x600 and 1280x720 listed, a mode of 1024x768 stops at 1280x720 and is
    // inserted between them.
    auto it = std::find_if(modes.begin(), modes.end(),
                           [&](const SBackBufferFormatInfo& m) { return !IsSmallerSize(m, mode.Width, mode.Height); });
    if (it == modes.end() || it->m_Width != mode.Width || it->m_Height != mode.Height) {
        SBackBufferFormatInfo size;
        size.m_Width = mode.Width;
        size.m_Height = mode.Height;
        // The insertion may move the vector's storage, so the iterator has to be taken from its
        // result before the rate is added through it.
        it = modes.insert(it, size);
    }
    InsertRate(it->m_Rates, mode.RefreshRate);
}

// The widest mode wins, and height only decides between equal widths. After 1280x1024, a mode of
// 1360x768 becomes the largest although it is lower. A zeroed mode changes nothing.
void UpdateLargest(SBackBufferFormatInfo& largest, const D3DDISPLAYMODE& mode)
{
    if (mode.Width > largest.m_Width) {
        largest.m_Width = mode.Width;
        largest.m_Height = mode.Height;
    } else if (mode.Width == largest.m_Width && mode.Height > largest.m_Height) {
        largest.m_Height = mode.Height;
    }
}

bool IsSizeKept(const SFindModeParams& params, const SBackBufferFormatInfo& mode)
{
    // Signed 64-bit copies hold any UINT value, so comparing them with the limits does not wrap.
    const int64_t width = mode.m_Width;
    const int64_t height = mode.m_Height;
    if (width < params.m_MinWidth || (params.m_MaxWidth != 0 && width > params.m_MaxWidth)) return false;
    if (height < params.m_MinHeight || (params.m_MaxHeight != 0 && height > params.m_MaxHeight)) return false;
    // The division drops remainders, so the test is slightly loose: 1280x960 gives 320 and 320 and
    // passes, 1280x1024 gives 320 and 341 and fails, while 1027x770 gives 256 and 256 and passes
    // too.
    return params.m_FourToThree == 0 || width / 4 == height / 3;
}

// A selection of 0 keeps all rates, 1 the highest and 2 the two highest; other values keep none.
// The rates must be ascending, because the wanted ones are cut from the end: 60, 75, 85 with
// selection 2 gives 75, 85.
std::vector<UINT> SelectRates(const std::vector<UINT>& rates, int selection)
{
    if (selection == 0) return rates;
    if ((selection != 1 && selection != 2) || rates.empty()) return {};
    // Limits the count to what is there, so a size with a single rate does not step back past the
    // beginning.
    const std::size_t kept = std::min<std::size_t>(rates.size(), selection);
    return std::vector<UINT>(rates.end() - kept, rates.end());
}

void SelectFormats(const SFindModeParams& params, const std::vector<D3DFORMAT>& source, std::vector<D3DFORMAT>& out)
{
    auto sizeMatches = [&](D3DFORMAT format) {
        // Zero bits means no restriction. A format missing from the table has size 0 and so fails
        // any other request.
        return params.m_BitsPerPixel == 0 || GetSizeFormat(format) == params.m_BitsPerPixel;
    };
    if (params.m_Formats.empty()) {
        std::copy_if(source.begin(), source.end(), std::back_inserter(out), sizeMatches);
        return;
    }
    // With an explicit list, the result follows the order of the request rather than that of the
    // source. A format requested twice comes out twice.
    for (D3DFORMAT wanted : params.m_Formats) {
        for (D3DFORMAT format : source) {
            if (format == wanted && sizeMatches(format)) out.push_back(wanted);
        }
    }
}

} // namespace

CAddapterInfo::CAddapterInfo(IDirect3D9* d3d) : m_D3D(d3d)
{
    m_AdapterFormats.reserve(6);
    FindMode();
}

// Rebuilds the table from nothing. The display formats must be collected first, because the
// full-screen records are sized by them and share their index: record f of a device type describes
// m_AdapterFormats[f]. Pointers from SourceRecord into the full-screen records do not survive
// this.
void CAddapterInfo::FindMode()
{
    m_AdapterFormats.clear();
    for (std::vector<SDisplayModeI>& records : m_FullScreenModes)
        records.clear();
    if (m_D3D == nullptr) return;

    for (D3DFORMAT format : CANDIDATE_FORMATS) {
        if (m_D3D->GetAdapterModeCount(ADAPTER, format) != 0) m_AdapterFormats.push_back(format);
    }
    if (m_AdapterFormats.empty()) return;

    for (std::vector<SDisplayModeI>& records : m_FullScreenModes)
        records.resize(m_AdapterFormats.size());

    // A windowed device shows on the desktop's format, which the table does not
    // know; the first display format stands for it.
    for (int type = 0; type < DEV_TYPE_COUNT; ++type) {
        BuildMode(GetDevType(type), m_AdapterFormats.front(), 0, m_WindowedModes[type]);
    }
    for (SDisplayModeI& record : m_WindowedModes)
        record.m_AdapterFormat = D3DFMT_UNKNOWN;

    for (std::size_t f = 0; f < m_AdapterFormats.size(); ++f) {
        for (int type = 0; type < DEV_TYPE_COUNT; ++type) {
            SDisplayModeI& record = m_FullScreenModes[type][f];
            record.m_AdapterFormat = m_AdapterFormats[f];
            BuildMode(GetDevType(type), m_AdapterFormats[f], 1, record);
        }
    }
}

// Fills one record for a device type and display format. Back-buffer formats are asked for first,
// and when none is usable the mode list stays empty, as there would be nothing to show in those
// sizes.
void CAddapterInfo::BuildMode(D3DDEVTYPE devType, D3DFORMAT adapterFormat, int fullScreen, SDisplayModeI& out)
{
    out.m_BackBufferFormats.clear();
    out.m_Modes.clear();
    const BOOL windowed = fullScreen == 0 ? TRUE : FALSE;
    for (D3DFORMAT format : CANDIDATE_FORMATS) {
        if (SUCCEEDED(m_D3D->CheckDeviceType(ADAPTER, devType, adapterFormat, format, windowed))) {
            out.m_BackBufferFormats.push_back(format);
        }
    }
    if (out.m_BackBufferFormats.empty()) return;

    // Each mode is read once and merged into its size as it comes, so the
    // table costs one read per mode however the adapter orders its list.
    SBackBufferFormatInfo largest;
    const UINT count = m_D3D->GetAdapterModeCount(ADAPTER, adapterFormat);
    for (UINT index = 0; index < count; ++index) {
        D3DDISPLAYMODE mode = {};
        // A failed read is reset to zeros, so it neither raises the maximum nor enters the size
        // list, and the remaining modes are still read.
        if (FAILED(m_D3D->EnumAdapterModes(ADAPTER, adapterFormat, index, &mode))) mode = {};
        UpdateLargest(largest, mode);
        // A size without a rate cannot be asked for, but it still counts as
        // what the adapter can reach.
        if (mode.Width != 0 && mode.Height != 0 && mode.RefreshRate != 0) AddMode(out.m_Modes, mode);
    }
    out.m_MaxMode.m_Width = largest.m_Width;
    out.m_MaxMode.m_Height = largest.m_Height;
}

const SDisplayModeI* CAddapterInfo::SourceRecord(D3DDEVTYPE devType, int fullScreen, D3DFORMAT adapterFormat) const
{
    const int type = GetNumberDevType(devType);
    // An unknown device type maps to the count, which is one past the last index, so it must be
    // turned away before the arrays are indexed.
    if (type == DEV_TYPE_COUNT) return nullptr;
    // There is one windowed record per device type, so the adapter format is ignored here.
    if (fullScreen == 0) return &m_WindowedModes[type];
    for (const SDisplayModeI& record : m_FullScreenModes[type]) {
        if (record.m_AdapterFormat == adapterFormat) return &record;
    }
    return nullptr;
}

// Copies the matching record into out, filtered by the parameters. S_OK means only that a record
// was found: both lists can still be empty if the filters rejected everything. Without a Direct3D
// object, out is left as it was; with no matching record, it comes back emptied.
HRESULT CAddapterInfo::FindMode(const SFindModeParams& params, SDisplayModeI& out) const
{
    if (m_D3D == nullptr) return E_FAIL;
    out.m_AdapterFormat = D3DFMT_UNKNOWN;
    out.m_BackBufferFormats.clear();
    out.m_BackBufferFormats.reserve(5);
    out.m_Modes.clear();
    out.m_Modes.reserve(20);

    const SDisplayModeI* source = SourceRecord(params.m_DevType, params.m_FullScreen, params.m_AdapterFormat);
    if (source == nullptr) return E_FAIL;
    out.m_AdapterFormat = source->m_AdapterFormat;

    SelectFormats(params, source->m_BackBufferFormats, out.m_BackBufferFormats);
    for (const SBackBufferFormatInfo& mode : source->m_Modes) {
        if (!IsSizeKept(params, mode)) continue;
        SBackBufferFormatInfo kept;
        kept.m_Width = mode.m_Width;
        kept.m_Height = mode.m_Height;
        kept.m_Rates = SelectRates(mode.m_Rates, params.m_RateSelection);
        out.m_Modes.push_back(std::move(kept));
    }
    return S_OK;
}

// Checks one exact mode: the format must be a usable back-buffer format, and size and rate must be
// listed together. In full screen the same format also selects the record. A refresh rate of 0
// always fails, since such rates are never stored.
HRESULT CAddapterInfo::FindMode(D3DDEVTYPE devType, int fullScreen, D3DDISPLAYMODE mode) const
{
    if (m_D3D == nullptr) return E_FAIL;
    const SDisplayModeI* record = SourceRecord(devType, fullScreen, mode.Format);
    if (record == nullptr) return E_FAIL;

    const std::vector<D3DFORMAT>& formats = record->m_BackBufferFormats;
    if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end()) return E_FAIL;
    auto size = std::find_if(record->m_Modes.begin(), record->m_Modes.end(), [&](const SBackBufferFormatInfo& m) {
        return m.m_Width == mode.Width && m.m_Height == mode.Height;
    });
    if (size == record->m_Modes.end()) return E_FAIL;
    const std::vector<UINT>& rates = size->m_Rates;
    return std::find(rates.begin(), rates.end(), mode.RefreshRate) == rates.end() ? E_FAIL : S_OK;
}

// Asks Direct3D on each call instead of reading the table. The adapter format is passed as the
// render target format too, so the answer holds for a back buffer in the display's own format.
D3DFORMAT CAddapterInfo::GetDepthFormat(D3DDEVTYPE devType, D3DFORMAT adapterFormat) const
{
    if (m_D3D == nullptr) return D3DFMT_UNKNOWN;
    for (D3DFORMAT depth : DEPTH_FORMATS) {
        if (SUCCEEDED(m_D3D->CheckDepthStencilMatch(ADAPTER, devType, adapterFormat, adapterFormat, depth))) {
            return depth;
        }
    }
    return D3DFMT_UNKNOWN;
}

SBackBufferFormatInfo CAddapterInfo::GetMaxMode() const
{
    return m_WindowedModes[GetNumberDevType(D3DDEVTYPE_REF)].m_MaxMode;
}

// Gives the index into the per-type arrays and must keep the same order as GetDevType, its
// inverse. DEV_TYPE_COUNT stands for "no such type".
int CAddapterInfo::GetNumberDevType(D3DDEVTYPE devType)
{
    switch (devType) {
    case D3DDEVTYPE_HAL:
        return 0;
    case D3DDEVTYPE_REF:
        return 1;
    case D3DDEVTYPE_SW:
        return 2;
    default:
        return DEV_TYPE_COUNT;
    }
}

D3DDEVTYPE CAddapterInfo::GetDevType(int index)
{
    constexpr D3DDEVTYPE TYPES[DEV_TYPE_COUNT] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF, D3DDEVTYPE_SW};
    return index >= 0 && index < DEV_TYPE_COUNT ? TYPES[index] : D3DDEVTYPE_FORCE_DWORD;
}

int GetSizeFormat(D3DFORMAT format)
{
    const SFormatDesc* desc = FindFormatDesc(format);
    return desc == nullptr ? 0 : desc->m_Bits;
}

void GetFormatToString(D3DFORMAT format, unsigned short* name, std::size_t capacity)
{
    const SFormatDesc* desc = FindFormatDesc(format);
    // An unknown format leaves the buffer unwritten, so a caller that prints it regardless should
    // set it beforehand.
    if (desc == nullptr || name == nullptr || capacity == 0) return;
    std::size_t i = 0;
    // One place is held back for the terminator, and longer names are cut: with a capacity of 4,
    // "R5G6B5" becomes "R5G".
    for (; i + 1 < capacity && desc->m_Name[i] != 0; ++i)
        name[i] = static_cast<unsigned short>(desc->m_Name[i]);
    name[i] = 0;
}

} // namespace zelcore
