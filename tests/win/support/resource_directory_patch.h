// Damages a resource directory entry in an executable's bytes, the way a
// flipped bit on disk would; UpdateResource always writes consistent entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ResourceEntryField { Size, OffsetToData };

// XORs `mask` into `field` of the data entry of resource `number` (-1: the
// first there is) of `type` ("PATCH", "IMG", "#5" for a type by its number,
// or empty for RT_RCDATA), first language. False, with the
// reason in `error`, when the bytes hold no such entry.
bool flipResourceEntry(std::vector<uint8_t>* file, const std::string& type, int number, ResourceEntryField field,
                       uint32_t mask, std::string* error);
