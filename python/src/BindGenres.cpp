/*
 * Makes the library's parsing of genre texts available to Python as one function without state or
 * lock: the text goes in as it stands in the frame, and the names found come back as a new list in
 * the library's order.
 */
#include "Bindings.h"
#include "Conversions.h"

#include <kestrel/Genres.h>

#include <string>

namespace kestrel::python {

void BindGenres(py::module_& module)
{
    module.def(
        "GenreNamesOf",
        [](const std::string& text) {
            py::list names;
            for (const std::string& name : GenreNamesOf(text))
                names.append(ToPyText(name));
            return names;
        },
        py::arg("FrameText"),
        "The genres that a TCON text names, as the ID3v2 formats write them: \"(17)\" and \"17\" are Rock, "
        "\"(9)Metal\" Metal, \"(4)Eurodisco\" Disco and Eurodisco, \"((text\" the text \"(text\", strings "
        "separated by NUL each apart; other texts as they stand.");
}

} // namespace kestrel::python
