#include "foundation/FileHandle.h"

#include <unistd.h>

namespace Tamrovel::File {

bool CFileHandle::Close()
{
    if (m_fd < 0)
        return false;
    return ::close(std::exchange(m_fd, -1)) == 0;
}

}  // namespace Tamrovel::File
