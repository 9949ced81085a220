/*
 * Turns a program id into a new late-bound object. CreateObject compares the id with the rows of
 * kFactories and calls the create function of the row that matches. Failing that, it searches the
 * type library only to choose between two messages, both thrown under the same error code.
 */
#include "binding/MemberTable.h"
#include "binding/NoCase.h"

namespace kestrel {

namespace {

using automation::ObjectRef;

// Holds functions instead of a ClassInfo, so the constexpr array below needs no member table to
// exist yet.
struct Factory {
    const automation::ClassInfo& (*info)();
    ObjectRef (*create)();
};

template <class T> const automation::ClassInfo& InfoOf()
{
    return automation::binding::BindingOf<T>().info();
}

template <class T> ObjectRef Create()
{
    return automation::binding::Wrap(std::make_shared<T>());
}

// The creatable classes; every other class is handed out by these.
constexpr Factory kFactories[] = {
    {&InfoOf<ID3Tag>, &Create<ID3Tag>},
};

std::string CreatableNames()
{
    std::string names;
    for (const Factory& factory : kFactories)
        names += (names.empty() ? "" : ", ") + factory.info().progId;
    return names;
}

} // namespace

ObjectRef CreateObject(std::string_view progId)
{
    using namespace automation;
    for (const Factory& factory : kFactories) {
        if (SameName(factory.info().progId, progId))
            return factory.create();
    }
    const std::string name(progId);
    for (const ClassInfo& cls : TypeLibrary().classes) {
        // If the library lists CommentsV2, "Kestrel.CommentsV2" ends here, with a message that
        // points to Kestrel.ID3Tag.
        if (SameName("Kestrel." + cls.name, progId))
            throw Error(kCannotCreateObject, "Cannot create object " + name + ": " + cls.name +
                                                 " objects are handed out by the library, not created; the "
                                                 "creatable class is " +
                                                 CreatableNames());
    }
    throw Error(kCannotCreateObject, "Cannot create object " + name +
                                         ": no such class is registered; the "
                                         "creatable class is " +
                                         CreatableNames());
}

} // namespace kestrel
