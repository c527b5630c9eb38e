#pragma once
// The 2.5 layout's course database Ridgeroom_Book.mdb, a Jet 3 or Jet 4 file, read only through
// libmdb: its TextBook table is read once into memory and the passes query it there.
// Jet 3 text is CP936; Jet 4 text is Unicode; both come out as UTF-8.

#include "converters/TextBookRow.h"

#include <filesystem>
#include <vector>

// Every row in the table's order. Throws Tamrovel::CRunException when the file cannot be opened
// as a Jet database or holds no TextBook table.
std::vector<TextBookRow> ReadTextBook(const std::filesystem::path& mdb);
