#pragma once
// Result codes of the ASF operations that report the way the Windows Media runtime did: 32-bit,
// negative for a failure, with the runtime's values for the common cases.

#include <cstdint>

namespace Tamrovel::Asf {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// HRESULT_FROM_WIN32 of ERROR_FILE_NOT_FOUND and ERROR_INVALID_DATA.
inline constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
inline constexpr HRESULT E_INVALID_DATA = static_cast<HRESULT>(0x8007000Du);

inline constexpr bool Failed(HRESULT hr)
{
    return hr < 0;
}

}  // namespace Tamrovel::Asf
