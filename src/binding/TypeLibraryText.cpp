/*
 * Prints the type library as IDL text, working from the class and member descriptions that
 * TypeLibrary returns. TypeLibraryText writes the library header and calls WriteClass for each
 * class, which writes the interface with its members and then the coclass. The smaller helpers
 * return text fragments, while the two Write functions send theirs to the stream. Nothing here
 * keeps state between calls.
 */
#include <kestrel/Automation.h>

#include <sstream>

namespace kestrel {

namespace {

using namespace automation;

std::string Bare(const std::string& uuid)
{
    // IDL wants the uuid without braces. The closing brace is taken for granted once an opening
    // one is found.
    return uuid.size() > 2 && uuid.front() == '{' ? uuid.substr(1, uuid.size() - 2) : uuid;
}

// Object types are stored by class name, but IDL refers to the interface, so the name is looked up
// in the library. A class that is not listed falls back to the general IDispatch.
std::string InterfaceOf(const std::string& className)
{
    for (const ClassInfo& cls : TypeLibrary().classes) {
        if (cls.name == className)
            return cls.iface.name;
    }
    return "IDispatch";
}

std::string IdlType(VarType type, const std::string& className)
{
    switch (type) {
    case VarType::Empty:
        return "void";
    case VarType::Flag:
        return "VARIANT_BOOL";
    case VarType::Byte:
        return "unsigned char";
    case VarType::Long:
        return "long";
    case VarType::Double:
        return "double";
    case VarType::Text:
        return "BSTR";
    case VarType::Bytes:
        return "SAFEARRAY(unsigned char)";
    case VarType::Object:
        return InterfaceOf(className) + "*";
    case VarType::Any:
        return "VARIANT";
    }
    return "VARIANT";
}

std::string IdlLiteral(const Variant& value)
{
    switch (value.type()) {
    case VarType::Flag:
        // A VARIANT_BOOL represents true as -1, not 1.
        return value.ToFlag() ? "-1" : "0";
    case VarType::Text:
        return '"' + value.ToText() + '"';
    case VarType::Empty:
    case VarType::Object:
        return "0";
    default:
        return value.ToText();
    }
}

std::string Parameter(const ParamInfo& param)
{
    std::string attributes = param.byRef ? "in, out" : "in";
    if (param.optional)
        attributes += ", optional, defaultvalue(" + IdlLiteral(param.defaultValue) + ")";
    // A by-reference parameter needs the extra pointer level: a text named FileName becomes "[in,
    // out] BSTR* FileName".
    return "[" + attributes + "] " + IdlType(param.type, param.className) + (param.byRef ? "* " : " ") + param.name;
}

std::string Attributes(const MemberInfo& member)
{
    std::string out = "id(" + std::to_string(member.dispId) + ")";
    switch (member.kind) {
    case CallKind::PropertyGet:
        out += ", propget";
        break;
    case CallKind::PropertyLet:
        out += ", propput";
        break;
    case CallKind::PropertySet:
        out += ", propputref";
        break;
    default:
        break;
    }
    // Added to the attributes while the member keeps its own id, which is why the header comment
    // mentions the two extra ids.
    if (member.isDefault)
        out += ", default";
    if (member.isEnumerator)
        out += ", hidden, newenum";
    return out;
}

void WriteMember(std::ostream& out, const MemberInfo& member)
{
    std::string params;
    for (const ParamInfo& param : member.params)
        params += (params.empty() ? "" : ", ") + Parameter(param);
    // The result goes last, because IDL requires the retval parameter at the end. A Long property
    // Width with number 1 and no parameters becomes "[id(1), propget] HRESULT Width([out, retval]
    // long* result);".
    if (member.result != VarType::Empty)
        params +=
            (params.empty() ? "" : ", ") + ("[out, retval] " + IdlType(member.result, member.resultClass) + "* result");
    out << "        [" << Attributes(member) << "] HRESULT " << member.name << "(" << params << ");\n";
}

void WriteClass(std::ostream& out, const ClassInfo& cls)
{
    out << "    [uuid(" << Bare(cls.iface.iid) << "), dual, oleautomation]\n"
        << "    interface " << cls.iface.name << " : IDispatch {\n";
    for (const MemberInfo& member : cls.iface.members)
        WriteMember(out, member);
    out << "    };\n\n";
    // The ProgID is written as an IDL comment and only for classes that a script can create; the
    // others are marked noncreatable below.
    if (cls.creatable)
        out << "    // ProgID " << cls.progId << "\n";
    out << "    [uuid(" << Bare(cls.clsid) << "), helpstring(\"" << cls.description << "\")"
        << (cls.creatable ? "" : ", noncreatable") << "]\n"
        << "    coclass " << cls.name << " {\n"
        << "        [default] interface " << cls.iface.name << ";\n"
        << "    };\n";
}

} // namespace

std::string TypeLibraryText()
{
    const TypeLibraryInfo& library = TypeLibrary();
    std::ostringstream out;
    out << "// " << library.description << "\n"
        << "// A default member is reached by id(0) as well, a newenum member by id(-4).\n"
        << "[uuid(" << Bare(library.libid) << "), version(" << library.version << "), helpstring(\""
        << library.description << "\")]\n"
        << "library " << library.name << "\n{\n";
    bool first = true;
    for (const ClassInfo& cls : library.classes) {
        // Puts a blank line between classes but none before the first.
        if (!first)
            out << "\n";
        first = false;
        WriteClass(out, cls);
    }
    out << "};\n";
    return out.str();
}

} // namespace kestrel
