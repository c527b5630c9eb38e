/*
 * Keeps the bytes in calloc storage that ByteBufferFree releases, growing the capacity by doubling
 * in Reserve. Copying allocates the new storage before releasing the old, so a failed allocation
 * leaves the target as it was. Moves swap with the other buffer, which ends empty.
 */
#include "foundation/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Tamrovel::Net {

void ByteBufferFree::operator()(std::uint8_t* p) const noexcept
{
    std::free(p);
}

CByteBuffer::Storage CByteBuffer::ZeroedStorage(std::size_t n)
{
    auto* storage = static_cast<std::uint8_t*>(std::calloc(n, 1));
    if (!storage)
        throw std::bad_alloc();
    return Storage(storage);
}

CByteBuffer::CByteBuffer(const CByteBuffer& other)
{
    *this = other;
}

CByteBuffer& CByteBuffer::operator=(const CByteBuffer& other)
{
    if (this == &other)
        return *this;
    // Built before Release so that bad_alloc leaves this buffer whole; an empty source gives null
    // storage.
    Storage copy;
    if (other.m_length > 0) {
        copy = ZeroedStorage(other.m_length);
        std::memcpy(copy.get(), other.m_data.get(), other.m_length);
    }
    Release();
    m_data = std::move(copy);
    // The capacity becomes exactly the copied length, not the source's capacity.
    m_length = m_capacity = other.m_length;
    m_flag = other.m_flag;
    return *this;
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        Swap(other);
    }
    return *this;
}

CByteBuffer::~CByteBuffer()
{
    Release();
}

void CByteBuffer::Release() noexcept
{
    m_data.reset();
    m_length = m_capacity = 0;
    m_flag = 0;
}

void CByteBuffer::Reserve(std::size_t n)
{
    if (m_capacity >= n)
        return;
    // Example: capacity 0 and n 300 start at 256 and double to 512.
    std::size_t capacity = m_capacity ? m_capacity : 256;
    while (capacity < n)
        capacity *= 2;
    Storage storage = ZeroedStorage(capacity);
    if (m_length > 0)
        std::memcpy(storage.get(), m_data.get(), m_length);
    // Saved because Release zeroes the length.
    const std::size_t length = m_length;
    Release();
    m_data = std::move(storage);
    m_length = length;
    m_capacity = capacity;
    m_flag = 0;
}

void CByteBuffer::Append(const void* data, std::size_t len)
{
    if (len == 0)
        return;
    Reserve(m_length + len);
    std::memcpy(m_data.get() + m_length, data, len);
    m_length += len;
}

void CByteBuffer::Swap(CByteBuffer& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_flag, other.m_flag);
}

}  // namespace Tamrovel::Net
