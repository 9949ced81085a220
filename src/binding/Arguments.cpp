/*
 * Fits a call's arguments to a member's parameters, in place. PrepareArguments rejects surplus
 * arguments first, then walks the parameters in order, converting what was given and appending
 * defaults for the rest through Convert.
 */
#include "binding/Arguments.h"

#include "binding/MemberLookup.h"

namespace kestrel::automation {

namespace {

Variant Convert(const Variant& arg, const ParamInfo& param)
{
    if (param.type != VarType::Object)
        return arg.ConvertTo(param.type);
    // A null object passes for any class, and a parameter without a class name takes any object;
    // otherwise the names must match exactly.
    const ObjectRef object = arg.ToObject();
    if (object && !param.className.empty() && object->Class().name != param.className)
        throw Error(kTypeMismatch, "Type mismatch: a " + param.className + " object was expected, not a " +
                                       object->Class().name + " object");
    return Variant(object);
}

} // namespace

void PrepareArguments(const ClassInfo& cls, const MemberInfo& member, std::vector<Variant>& args)
{
    const auto& params = member.params;
    if (args.size() > params.size())
        throw Error(kWrongArgumentsOrKind, "Wrong number of arguments: " + MemberTitle(cls, member) + " takes " +
                                               std::to_string(params.size()) + ", not " + std::to_string(args.size()));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamInfo& param = params[i];
        if (i >= args.size()) {
            if (!param.optional)
                throw Error(kArgumentNotOptional,
                            "Argument not optional: " + param.name + " of " + MemberTitle(cls, member));
            // Appending keeps positions right, since i equals args.size() here: one argument for
            // three parameters gets its defaults at 1, then 2.
            args.push_back(Convert(param.defaultValue, param));
            continue;
        }
        // The error number is kept and only the text grows. Arguments before the failing one stay
        // converted.
        try {
            args[i] = Convert(args[i], param);
        } catch (const Error& e) {
            throw Error(e.number(),
                        std::string(e.what()) + " (argument " + param.name + " of " + MemberTitle(cls, member) + ")");
        }
    }
}

} // namespace kestrel::automation
