#pragma once

#include <string>
#include <vector>

#include "engine/OwningPtr.h"

// Path helpers. Paths are Shift-JIS text; '\' and '/' both separate folders when scanning,
// and the second byte of a double-byte character is never taken for a separator, a dot or a
// letter. The system's root is the drive "Z:" (platform/Files.h).

// Stores the folder that relative names resolve against; it always ends with a separator.
// A text in double quotes (a quoted program path) that holds a '.' is cut back to its
// folder, and ParentDirectory's result is returned; otherwise 0.
int SetBaseDirectory(const char* directory);

// The base directory; while unset, it is first set to the current directory.
std::string GetBaseDirectory();

// SetBaseDirectory with the process's current directory.
void SetBaseDirectoryToCurrent();

// SetBaseDirectory with the folder of the running program: what the entry function does.
void SetBaseDirectoryToExecutable();

// The absolute path of a name, with '\' separators. A name holding ':' or starting with
// "\\" is absolute already; any other is taken below the base directory after leading
// "..\", ".\" and separators are applied to it.
std::string ResolvePath(const std::string& name);

// Cuts the path back to its parent folder (trailing separator kept): 0. A path with no
// parent (empty, a drive root, a share root) is left unchanged: 1.
int ParentDirectory(std::string& path);

// The text after the last separator (the whole path when there is none).
std::string GetFileName(const std::string& path);

// The text after the last '.' of the file-name part, without the dot; empty when none.
std::string GetExtension(const std::string& path);

// Lower-cases single-byte letters in place; double-byte characters stay as they are.
void LowerCasePath(std::string& path);

// True when the path, used as given, opens for reading.
bool FileExists(const std::string& path);

// Creates a new empty temporary file "KRB*.tmp" and stores its path: 0, or 2 on failure.
int MakeTempFileName(std::string& path);

// Extra folders that CDataFile::Read and CDataFile::Open try after the plain name. Nothing
// creates the list by default, so the retries do not run.
using SearchPathList = std::vector<std::string>;
COwningPtr<SearchPathList> GetSearchPathList();
void SetSearchPathList(const COwningPtr<SearchPathList>& list);

// True for a name read out of a data file that stays below the base directory: relative,
// not naming a memory block, and with no ".." that climbs above where it starts.
bool IsContainedName(const std::string& name);

// The folder and file names of a path in order, without empty parts and "." ("a\\.\b/c"
// gives a, b, c); ".." parts are kept.
std::vector<std::string> PathParts(const std::string& path);
