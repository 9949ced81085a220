#pragma once

#include <kestrel/Automation.h>
#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/Export.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/Leftovers.h>
#include <kestrel/MP3Info.h>
#include <kestrel/MoveFile.h>
#include <kestrel/Picture.h>
#include <kestrel/PicturesV2.h>
#include <kestrel/SongFiles.h>
#include <kestrel/SymbolicLinks.h>
#include <kestrel/TagExtents.h>
#include <kestrel/Value.h>
