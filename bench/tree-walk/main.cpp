// Builds a large course database and walks its section tree level by level, for bench/coursestore.
//
//   bench-tree-walk build <database> <sections>   fills a copy of the empty course database
//   bench-tree-walk walk <database>               reads the tree through CBookDatabase::GetChildren
//   bench-tree-walk read <database>               the same through CCourseTreeReader::GetChildren
//   bench-tree-walk sql <database>                prints the walk's SELECTs for the sqlite3 shell

#include "coursestore/BookDatabase.h"
#include "coursestore/CourseTreeReader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Province = 11;
constexpr const char* School = "砚湖实验中学";
constexpr long CourseId = 42;

// Sections per level, five levels deep; each level spread evenly over the one above.
std::vector<int> LevelSizes(int sections)
{
    std::vector<int> sizes = {sections / 2000, sections * 9 / 2000, sections * 9 / 200, sections * 3 / 20};
    int rest = sections;
    for (int size : sizes)
        rest -= size;
    sizes.push_back(rest);
    return sizes;
}

int Build(const char* database, int sections)
{
    CBookDatabase db(database, Province, School, CourseId);
    if (!db.Open()) {
        std::fprintf(stderr, "%s\n", db.GetLastError().c_str());
        return 1;
    }
    CBookDatabase::CBatch batch(db);
    std::vector<int> parents = {CBookDatabase::RootId};
    int made = 0;
    for (int size : LevelSizes(sections)) {
        std::vector<int> level;
        for (int i = 0; i < size; ++i) {
            const int parent = parents[static_cast<size_t>(i) % parents.size()];
            const std::string title = "第" + std::to_string(++made) + "节 课程内容";
            const int id = db.AddNode(parent, title);
            if (id < 0 || !db.SetNodeContent(id, 0, "N" + std::to_string(made) + "\\Content.htm", 0, "", "")) {
                std::fprintf(stderr, "%s\n", db.GetLastError().c_str());
                return 1;
            }
            level.push_back(id);
        }
        parents = std::move(level);
    }
    if (!batch.Commit()) {
        std::fprintf(stderr, "%s\n", db.GetLastError().c_str());
        return 1;
    }
    std::printf("%d sections\n", made);
    return 0;
}

// Every node from the root down, level by level, as the walk visits them.
template <typename Visit>
bool Walk(CBookDatabase& db, Visit visit)
{
    std::vector<BookNodeInfo> level = {db.GetNode(CBookDatabase::RootId)};
    while (!level.empty()) {
        std::vector<BookNodeInfo> next;
        for (const BookNodeInfo& node : level) {
            visit(node.Id);
            if (!db.GetChildren(node.Id, next))
                return false;
        }
        level = std::move(next);
    }
    return true;
}

int WalkTree(const char* database)
{
    CBookDatabase db(database, Province, School, CourseId);
    if (!db.Open()) {
        std::fprintf(stderr, "%s\n", db.GetLastError().c_str());
        return 1;
    }
    long visited = 0;
    if (!Walk(db, [&](int) { ++visited; })) {
        std::fprintf(stderr, "%s\n", db.GetLastError().c_str());
        return 1;
    }
    std::printf("%ld nodes\n", visited);
    return 0;
}

// The same walk through the read-only course tree reader.
int ReadTree(const char* database)
{
    CCourseTreeReader reader(database, Province, School, CourseId);
    reader.Open();
    long visited = 0;
    std::vector<int> level = {CBookDatabase::RootId};
    while (!level.empty()) {
        std::vector<int> next;
        for (const int id : level) {
            ++visited;
            for (const CourseTreeRow& child : reader.GetChildren(id))
                next.push_back(child.Id);
        }
        level = std::move(next);
    }
    std::printf("%ld nodes\n", visited);
    return 0;
}

int PrintSql(const char* database)
{
    CBookDatabase db(database, Province, School, CourseId);
    if (!db.Open())
        return 1;
    return Walk(db,
                [](int id) {
                    std::printf("SELECT Id, Title, Type FROM Book WHERE ParentId = %d ORDER BY \"Index\" ASC, Id ASC;\n",
                                id);
                })
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 2 ? argv[1] : "";
    try {
        if (command == "build" && argc == 4)
            return Build(argv[2], std::atoi(argv[3]));
        if (command == "walk" && argc == 3)
            return WalkTree(argv[2]);
        if (command == "read" && argc == 3)
            return ReadTree(argv[2]);
        if (command == "sql" && argc == 3)
            return PrintSql(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(
        stderr,
        "usage: bench-tree-walk build <database> <sections> | walk <database> | read <database> | sql <database>\n");
    return 2;
}
