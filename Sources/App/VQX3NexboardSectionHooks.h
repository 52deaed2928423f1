#pragma once

// The dashboard's sections come with the libraries that own them; the meetings'
// section identifiers are theirs.
#include "Sources/MeetingsUI/VQX3MeetingsUIInstall.h"
