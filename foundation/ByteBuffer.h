#pragma once
// A growable byte buffer: bytes, length, capacity and a flag.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Tamrovel::Net {

struct ByteBufferFree {
    void operator()(std::uint8_t* p) const noexcept;
};

class CByteBuffer {
public:
    CByteBuffer() = default;
    // Deep copy: new zeroed storage of the other's length, its bytes and flag.
    CByteBuffer(const CByteBuffer& other);
    CByteBuffer& operator=(const CByteBuffer& other);
    CByteBuffer(CByteBuffer&& other) noexcept { Swap(other); }
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    ~CByteBuffer();

    // Grows the capacity (256 when 0, doubled until it reaches n); new storage is zero-filled,
    // the bytes up to the length are kept and the flag becomes 0.
    void Reserve(std::size_t n);
    void Append(const void* data, std::size_t len);
    void Swap(CByteBuffer& other) noexcept;
    // Drops the bytes, keeps the storage.
    void Clear() { m_length = 0; }

    const std::uint8_t* Data() const { return m_data.get(); }
    std::uint8_t* Data() { return m_data.get(); }
    std::size_t Length() const { return m_length; }
    std::size_t Capacity() const { return m_capacity; }
    int Flag() const { return m_flag; }
    void SetFlag(int flag) { m_flag = flag; }
    std::string_view View() const { return {reinterpret_cast<const char*>(m_data.get()), m_length}; }

private:
    void Release() noexcept;

    using Storage = std::unique_ptr<std::uint8_t, ByteBufferFree>;
    // calloc storage: large blocks come zeroed from the system without a pass over them.
    static Storage ZeroedStorage(std::size_t n);
    Storage m_data;
    std::size_t m_length = 0;
    std::size_t m_capacity = 0;
    int m_flag = 0;
};

}  // namespace Tamrovel::Net
