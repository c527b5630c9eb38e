#pragma once
// The numbers an open course sends with its course check; -1 (-1.0) means unknown.

struct CourseStats {
    int Count = -1;      // sections of the course
    double Size = -1.0;  // total of Book.Size, in bytes
    int Changed = -1;    // changes the course server has not received yet
};
