#pragma once

// The language files the package ships, by name and content, as the build
// found them in languages/: a file of that name and content in a folder the
// user saves to is the package's, any other the user's.

#include <span>

struct ShippedLanguageFile {
    const char* name; // "german.ldb"
    const char* sha256; // of its bytes, in lower-case hexadecimal
};

std::span<const ShippedLanguageFile> ShippedLanguageFiles();
