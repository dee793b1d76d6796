// The product's one version, carried by both programs' version resources and by the installer
// (scripts/package reads KOR_VERSION_TEXT and hands it to makensis). Only #defines: the
// resource compiler reads this file.
#pragma once

#define KOR_VERSION_MAJOR 3
#define KOR_VERSION_MINOR 2
#define KOR_VERSION_RELEASE 12
#define KOR_VERSION_BUILD 12
#define KOR_VERSION_TEXT "3.2.12.12"
