// Folders for files that only their owner may read.
#pragma once

#include <string>

// Makes `folder` and every missing folder above it, each one made here with mode 0700;
// folders that exist keep their mode. Returns true when `folder` exists as a folder afterwards.
bool MakePrivateFolders(const std::string& folder);
