#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The folder of the game's authored content (levels, skins, cases, ...), decided here and nowhere
// else. In order:
//   1. $INKSTRIDE_CONTENT_DIR, when set (a designer's working copy, tests, tools);
//   2. the folder given to SetContentFolder (a build that packs its content elsewhere, such as
//      the web build's virtual file system);
//   3. an installed copy beside the program: <program's folder>/../share/inkstride/content;
//   4. inkstride/content in each folder of $XDG_DATA_DIRS (by default /usr/local/share and
//      /usr/share), in order;
//   5. a build tree's link to the sources: content beside the program or one folder up.
// The first that holds a folder wins; when none does, the first candidate is returned (so that
// the error names where the game looked first). Looked up once and kept.
std::filesystem::path ContentFolder();

// Every place ContentFolder considers, in its order (for the error message and the tests).
std::vector<std::filesystem::path> ContentFolderCandidates();

// Points ContentFolder at `folder` ahead of the program's own places; an empty path goes back to
// them. $INKSTRIDE_CONTENT_DIR still comes first.
void SetContentFolder(std::filesystem::path folder);

// The interface's font: the copy installed beside the content (<content>/../fonts/<name>) when
// there is one, else the system's DejaVu Sans.
std::string InterfaceFontFile();

}  // namespace engine
