#pragma once
// A private desktop for the tests of file types and outside programs: its only program for text
// files is a script that writes the path it was given to opened.txt and appends " edited" to the
// file. A test program hands NewPrivateDesktop() to ::testing::AddGlobalTestEnvironment at
// namespace scope, so that the desktop is in place before GIO first reads it.

#include <gtest/gtest.h>

#include <filesystem>

::testing::Environment* NewPrivateDesktop();
// The desktop's folder (opened.txt lies in it) while the environment is set up.
const std::filesystem::path& PrivateDesktop();
