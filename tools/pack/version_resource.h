// The version resource of a quiz executable (VS_VERSIONINFO, resource type 16,
// number 1), which Explorer's Properties and the task manager show: the
// quiz's own name in place of the player's. Portable; the strings come in
// UTF-8 and are written in UTF-16 as the format wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VersionStrings {
    uint16_t version[4] = {0, 0, 0, 0};  // file and product version
    std::string fileDescription;         // the quiz's title
    std::string productName;             // the quiz's title
    std::string originalFilename;        // the source's file name
    std::string companyName;             // the quiz's author; left out when empty
};

// The bytes of a VS_VERSIONINFO for these strings, in the French language of
// Unicode text (block "040C04B0", as the player's own).
std::vector<uint8_t> versionResource(const VersionStrings& strings);
