/*
 * Builds the Python extension module _kestrel by passing one module object through a series of
 * Bind functions, each adding its own part.
 */
#include "Bindings.h"
#include "SharedBytes.h"

#include <kestrel/Version.h>

PYBIND11_MODULE(_kestrel, module)
{
    module.doc() = "Kestrel's C++ classes (ID3Tag, FramesV2, CommentsV2, PicturesV2, ...) under their own names.";
    // The version of the library that the extension runs with.
    module.attr("__version__") = kestrel::Version();
    // This runs when the module is first imported; an exception from one of these calls makes that
    // import fail.
    kestrel::python::BindErrors(module);
    kestrel::python::BindSharedBytes(module);
    kestrel::python::BindCollections(module);
    kestrel::python::BindChapters(module);
    kestrel::python::BindFrames(module);
    kestrel::python::BindCatalogue(module);
    kestrel::python::BindID3Tag(module);
    kestrel::python::BindReadFile(module);
    kestrel::python::BindScan(module);
    kestrel::python::BindCodePage(module);
    kestrel::python::BindTrailing(module);
    kestrel::python::BindGenres(module);
}
