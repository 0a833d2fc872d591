// The key that scrambles the stored quiz and codes packages. Its value is the
// build setting VEXAL_PACKAGE_KEY (exactly 21 characters).
#pragma once

constexpr int kPackageKeyLength = 21;
extern const char packageKey[kPackageKeyLength + 1];
