/*
 * Puts variant types and call kinds into words for messages. A type yields one word, while a
 * combination of kinds yields its parts joined by "or", in the order of kNames.
 */
#include <kestrel/Automation.h>

namespace kestrel::automation {

std::string_view TypeName(VarType type)
{
    switch (type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Flag:
        return "Flag";
    case VarType::Byte:
        return "Byte";
    case VarType::Long:
        return "Long";
    case VarType::Double:
        return "Double";
    case VarType::Text:
        return "Text";
    case VarType::Bytes:
        return "Bytes";
    case VarType::Object:
        return "Object";
    case VarType::Any:
        return "Any";
    }
    // Reached only by a value that is none of the cases. Without a default label, compilers can
    // warn when a new VarType has no case.
    return "?";
}

std::string KindName(CallKind kinds)
{
    constexpr struct {
        CallKind kind;
        const char* name;
    } kNames[] = {
        {CallKind::Method, "method"},
        {CallKind::PropertyGet, "property get"},
        {CallKind::PropertyLet, "property let"},
        {CallKind::PropertySet, "property set"},
    };
    std::string out;
    for (const auto& entry : kNames) {
        // PropertyLet combined with PropertyGet gives "property get or property let", whichever
        // was named first.
        if (!Includes(kinds, entry.kind))
            continue;
        if (!out.empty())
            out += " or ";
        out += entry.name;
    }
    return out.empty() ? "no kind" : out;
}

} // namespace kestrel::automation
