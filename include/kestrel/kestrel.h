#pragma once

#include <kestrel/Automation.h>
#include <kestrel/Catalogue.h>
#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/Export.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/Picture.h>
#include <kestrel/PicturesV2.h>
#include <kestrel/SymbolicLinks.h>
#include <kestrel/Value.h>
