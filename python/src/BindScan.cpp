/*
 * Binds file collection and the scan iterator to Python. Names arrive as FileName objects and are
 * turned into plain strings while the GIL is held, so the C++ work that follows can run without
 * it. SongFiles collects everything in one call and returns a list, while Scanner hands out one
 * result per `__next__`. Python objects are built only with the GIL held.
 */
#include "Bindings.h"
#include "Conversions.h"
#include "Scanner.h"

#include <kestrel/SongFiles.h>

#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrel::python {

namespace {

std::vector<std::string> Paths(const std::vector<FileName>& names)
{
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const FileName& name : names)
        paths.push_back(name.bytes);
    return paths;
}

} // namespace

void BindScan(py::module_& module)
{
    module.def(
        "SongFiles",
        [](const std::vector<FileName>& names, bool recursive) {
            const std::vector<std::string> paths = Paths(names);
            std::vector<SongFile> files;
            {
                // The inner scope ends the release before the list below is built, since creating
                // Python objects needs the GIL.
                py::gil_scoped_release released;
                files = CollectSongFiles(paths, recursive);
            }
            py::list out;
            for (const SongFile& file : files)
                out.append(py::make_tuple(ToPyPath(file.path), file.error, file.message));
            return out;
        },
        py::arg("paths"), py::arg("recursive"),
        "The songs that the names stand for, in the order kestrel.scan reads them, as (path, error "
        "number, message); a non-zero number marks a name that is not read (a folder not walked, a link "
        "against the rule of every write).");
    py::class_<Scanner> scanner(module, "Scanner",
                                "An iterator over the results of kestrel.scan, one per file in file order.");
    scanner.def(py::init([](const std::vector<FileName>& names, bool recursive, unsigned jobs, std::size_t window,
                            bool lazyPictures) {
                    const std::vector<std::string> paths = Paths(names);
                    py::gil_scoped_release released;
                    return std::make_unique<Scanner>(paths, recursive, jobs, window, lazyPictures);
                }),
                py::arg("paths"), py::arg("recursive"), py::arg("jobs"), py::arg("window"),
                py::arg("lazy_pictures") = false);
    scanner.def("__len__", &Scanner::size, "The number of files the scan reads.");
    // Returns the same object, so a second loop over it shares its position with the first and
    // does not start a new scan.
    scanner.def("__iter__", [](py::object self) { return self; });
    scanner.def("__next__", [](Scanner& self) {
        // Python threads may share the iterator: one takes a result at a
        // time, and each releases the GIL before it waits for its turn.
        // Mostly the threads are ahead and the result is there: then the
        // GIL is kept, which spares two switches of it per file.
        std::unique_lock<std::mutex> turn(self.consumer, std::try_to_lock);
        const ScanResult* result = nullptr;
        if (turn.owns_lock() && self.Ready()) {
            result = self.Next();
        } else {
            // The turn may be held here with no result ready; locking a unique_lock that already
            // owns its mutex throws std::system_error.
            if (turn.owns_lock())
                turn.unlock();
            py::gil_scoped_release released;
            turn.lock();
            result = self.Next();
        }
        // A null result marks the end of the scan and becomes Python's StopIteration.
        if (!result)
            throw py::stop_iteration();
        // The turn is still held here, so no other thread can call Next through this method until
        // the result is converted.
        return ToPython(*result);
    });
}

} // namespace kestrel::python
