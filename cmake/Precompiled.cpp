// The source of the targets that make the build's precompiled headers (cmake/BuildSpeed.cmake).
