// A full disk is told as such whatever reports it: no room left and a quota used up alike.

#include "coursestore/NoSpaceException.h"
#include "coursestore/SqliteConnection.h"
#include "foundation/Exception.h"
#include "support/TempCourse.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using Tamrovel::File::CFileException;
using Tamrovel::File::Errno;

// The store's own exception, and a file failure whose cause is a disk without room or a quota used
// up, are a full disk; a file failure of another cause, or a failure without one, is not. Told
// again, a full disk names the folder given, the store's own keeps the folder it names.
TEST(NoSpace, AFullDiskOrAUsedUpQuotaIsAFullDiskAndNothingElseIs)
{
    const fs::path folder = "/course/Data/Courseware";
    const fs::path own = "/course/Data/DataBase";
    const struct {
        const char* name;
        std::function<void()> fail;
        bool full;
    } cases[] = {
        {"the store's own", [&] { throw CNoSpaceException(own); }, true},
        {"a file without room", [] { throw CFileException(Errno(ENOSPC), "无法写入文件 %s ！", "a"); }, true},
        {"a file over the quota", [] { throw CFileException(Errno(EDQUOT), "无法写入文件 %s ！", "a"); }, true},
        {"a file refused", [] { throw CFileException(Errno(EACCES), "无法写入文件 %s ！", "a"); }, false},
        {"a file failure without a cause", [] { throw CFileException(Errno(0), "无法写入文件 %s ！", "a"); }, false},
        {"a failure of the store", [] { throw Tamrovel::CRunException("数据库操作失败！"); }, false},
        {"a library's failure", [] { throw std::runtime_error("No space left on device"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.fail();
        } catch (const std::exception& error) {
            EXPECT_EQ(IsNoSpace(error), c.full);
            try {
                RethrowIfNoSpace(error, folder);
                EXPECT_FALSE(c.full) << "not told as a full disk";
            } catch (const CNoSpaceException& told) {
                EXPECT_TRUE(c.full);
                const bool storesOwn = dynamic_cast<const CNoSpaceException*>(&error) != nullptr;
                EXPECT_EQ(told.Message(), CNoSpaceException(storesOwn ? own : folder).Message());
            }
        }
    }
}

// A database write that failed for lack of room or of quota is the full disk with the database's
// folder, with SQLite's full-disk code; one refused for another cause is not.
TEST(NoSpace, ADatabaseWriteWithoutRoomOrQuotaIsAFullDisk)
{
    Tamrovel::Testing::CTempFolder temp;
    const fs::path path = CopyEmptyCourseDatabase(temp.Path());
    CSqliteConnection connection;
    connection.Open(path);
    const struct {
        int cause;
        bool full;
    } cases[] = {{ENOSPC, true}, {EDQUOT, true}, {EACCES, false}, {EIO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        try {
            connection.Fail(SQLITE_IOERR_WRITE, c.cause);
        } catch (const Tamrovel::COM::CCOMException& error) {
            EXPECT_EQ((error.Error() & 0xff) == SQLITE_FULL, c.full);
            EXPECT_EQ(error.Message() == CNoSpaceException(path.parent_path()).Message(), c.full) << error.Message();
        }
    }
}
