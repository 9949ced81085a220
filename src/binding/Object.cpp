/*
 * Carries late-bound calls along one path. Call, Get, Let and Set fix the call kind and go through
 * Invoke, which looks up the member's position. InvokeMember then prepares the arguments and
 * dispatches, in that order, because the thunks expect converted values.
 */
#include <kestrel/Automation.h>

#include <new>

#include "binding/Arguments.h"
#include "binding/MemberLookup.h"

namespace kestrel::automation {

Variant Object::InvokeMember(std::size_t index, std::vector<Variant>& args)
{
    const ClassInfo& cls = Class();
    // Stands outside the try block, so whatever it throws reaches the caller unchanged.
    PrepareArguments(cls, cls.iface.members[index], args);
    try {
        return Dispatch(index, args);
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        // This handler has to precede the one for std::exception, from which bad_alloc derives.
        throw Error(kOutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        // Not one of ours (a container, the standard library): keep its text.
        throw Error(kAutomationError, std::string("Automation error: ") + e.what());
    }
}

Variant Object::Invoke(std::string_view name, CallKind kinds, std::vector<Variant> args)
{
    return InvokeMember(FindMember(Class(), name, kinds), args);
}

Variant Object::Invoke(DispId dispId, CallKind kinds, std::vector<Variant> args)
{
    return InvokeMember(FindMember(Class(), dispId, kinds), args);
}

DispId Object::IdOfName(std::string_view name, CallKind kinds) const
{
    // The kinds matter here too: the get and the let of one property have different ids.
    return Class().iface.members[FindMember(Class(), name, kinds)].dispId;
}

Variant Object::Call(std::string_view method, std::vector<Variant> args)
{
    return Invoke(method, CallKind::Method, std::move(args));
}

Variant Object::Get(std::string_view property, std::vector<Variant> args)
{
    return Invoke(property, CallKind::PropertyGet, std::move(args));
}

void Object::Let(std::string_view property, Variant value)
{
    Invoke(property, CallKind::PropertyLet, {std::move(value)});
}

void Object::Set(std::string_view property, Variant object)
{
    Invoke(property, CallKind::PropertySet, {std::move(object)});
}

std::shared_ptr<Enumerator> Object::NewEnum()
{
    // The reserved id finds the member by its enumerator mark, whatever its name.
    const ObjectRef enumerator = Invoke(kDispIdNewEnum, CallKind::PropertyGet).ToObject();
    // Nothing and an object of another class both end as null here and share one error.
    std::shared_ptr<Enumerator> typed = enumerator ? enumerator->As<Enumerator>() : nullptr;
    if (!typed)
        throw Error(kTypeMismatch, "Type mismatch: " + Class().name + " gave no enumerator");
    return typed;
}

} // namespace kestrel::automation
