#pragma once
// Thrown by value when the course server reports that the login session is no longer valid.
// Deliberately outside the CException family: catchers take it as a request to log in again, not
// as a failure text to show.

class CInvalidLogException {};
