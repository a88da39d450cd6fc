#pragma once

#include <string>

class CProblemFile;

// The caption of the boxes that stop the start.
inline constexpr char kDataCheckCaption[] = "実行できません";

// The start-up check of the data files in `folder` (program spelling, no trailing separator),
// in the order the program needs them: each file opens; each archive is no larger than
// kLargestArchive, its tables read and every entry lies within it; the entries the program
// reads by name (the texts, the sounds of the sound list's effects, the image set) are there
// and decode as their kind is read (texts inflate within their bound and clean to text, the
// parameter texts give keys, pictures have whole headers, sounds give something to play as the
// sound list reads them, by their names: a MIDI file for "mid", no larger than the list takes,
// holds notes, anything else decodes to a first block of samples), the sound list reads as
// written (its rows have numbers, and no line end but CR LF changes what it takes), the
// pictures fit the image store together; the problem file holds the questions a test asks. A
// loose file that the program reads in place of an entry is checked as the entry would be, by
// its size before it is read (no file and no folder of them larger than an archive may be).
// Each entry's data and each loose file is read once, and no more of an archive than its size;
// the pixels and samples themselves are not decoded. Returns an exit code of Entry.h
// (EXIT_NORMAL when all is well), with the text of the box in `boxText`.
int CheckDataFiles(const std::string& folder, std::string& boxText);

// The box text for a problem file that cannot serve a test: the result of a survey
// (`status`, with the error number of a failed read) on the file at `path`.
std::string ProblemFileFaultText(const std::string& path, const CProblemFile& file, int status,
                                 int error);
