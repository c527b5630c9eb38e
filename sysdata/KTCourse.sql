-- The empty course database shipped in SysData/Data/DataBase/KTCourse.mdb.
-- One row per node of the course tree. Rows 1 to 3 are fixed: the school, the course and the
-- teacher, chained one under the other; row 3 is the root of the section tree. Every section
-- row has an Id above 3, never reused (section folders are named after it). The file keeps the
-- rollback journal (DELETE mode, SQLite's default); the programs set it again when they connect.

CREATE TABLE Book (
    Id               INTEGER PRIMARY KEY AUTOINCREMENT,
    ParentId         INTEGER NOT NULL DEFAULT 0,
    "Index"          INTEGER NOT NULL DEFAULT 0,
    Title            TEXT    NOT NULL DEFAULT '' CHECK (length(Title) <= 255),
    Type             INTEGER DEFAULT -1,
    Path             TEXT    DEFAULT '',
    OpenType         INTEGER DEFAULT 0,
    FileName         TEXT    DEFAULT '',
    Comment          TEXT    DEFAULT '',
    Size             REAL    DEFAULT 0,
    TimeLastModified TEXT
);

CREATE INDEX BookChildren ON Book (ParentId, "Index");
CREATE INDEX BookTitle ON Book (Title);

INSERT INTO Book (Id, ParentId, "Index", Title) VALUES (1, 0, 1, '');
INSERT INTO Book (Id, ParentId, "Index", Title) VALUES (2, 1, 1, '');
INSERT INTO Book (Id, ParentId, "Index", Title) VALUES (3, 2, 1, '');
