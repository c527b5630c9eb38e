/*
 * Writes single columns of Book rows through a bare SQLite connection, one UPDATE per call, keyed
 * by Id. Each setter passes WriteRow its SQL and a lambda that binds that statement's numbered
 * parameters.
 */
#include "BookRowWriter.h"

#include "coursestore/SqliteConnection.h"

#include <functional>

namespace BookRowWriter {

namespace {

// The statement lives in an inner block, so it is destroyed before Close is called on the
// connection.
void WriteRow(const std::filesystem::path& database, const char* sql, const std::function<void(CSqliteStatement&)>& bind)
{
    CSqliteConnection connection;
    connection.Open(database);
    {
        auto statement = connection.Prepare(sql);
        bind(statement);
        statement.Execute();
    }
    connection.Close();
}

}  // namespace

void SetStoredTitle(const std::filesystem::path& database, int id, const std::string& stored)
{
    // ?1 and ?2 are numbered parameters, and Bind's first argument follows those numbers rather
    // than the order in which they appear in the text.
    WriteRow(database, "UPDATE Book SET Title = ?1 WHERE Id = ?2",
             [&](CSqliteStatement& st) { st.Bind(1, stored).Bind(2, id); });
}

void SetParent(const std::filesystem::path& database, int id, int parentId)
{
    WriteRow(database, "UPDATE Book SET ParentId = ?1 WHERE Id = ?2",
             [&](CSqliteStatement& st) { st.Bind(1, parentId).Bind(2, id); });
}

void SetTimeAndPath(const std::filesystem::path& database, int id, const std::string& time,
                    const std::optional<std::string>& path)
{
    WriteRow(database, "UPDATE Book SET TimeLastModified = ?1, Path = ?2 WHERE Id = ?3", [&](CSqliteStatement& st) {
        // Parameter 2 is bound last, either to the path or to NULL, so a test can leave a row with
        // no path.
        st.Bind(1, time).Bind(3, id);
        if (path)
            st.Bind(2, *path);
        else
            st.BindNull(2);
    });
}

}  // namespace BookRowWriter
