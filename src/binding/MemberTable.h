/*
 * Turns pointers to C++ members into late-bound calls. The factories Method, Get, Let and Set
 * deduce the signature and pass it to MakeRow, which makes a description and a callable that
 * converts the arguments, calls the member and converts the result. ClassBinding keeps
 * descriptions and callables in two parallel vectors, one binding per class, reached through
 * BindingOf. BoundObject pairs a shared C++ object with its class's binding, and Wrap creates one
 * whenever a member returns an object, so results can be called in turn. Positions in the member
 * list, not dispatch ids, select the callable.
 */
#pragma once

// The member tables behind the late-bound classes. Each class has one table
// of rows (name, dispatch id, kind, parameters, callable); a row is made from
// the C++ member it calls, so its parameter and result types are those of
// the C++ signature, and the type description is read from the same rows.

#include <kestrel/Automation.h>
#include <kestrel/kestrel.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrel::automation::binding {

// The late-bound name of each class.
template <class T> inline constexpr std::string_view kClassName = {};
// Specialised for the non-const types only; users strip const first, so const Picture is named
// "Picture" too. A class without a line here still compiles but has an empty name.
template <> inline constexpr std::string_view kClassName<ID3Tag> = "ID3Tag";
template <> inline constexpr std::string_view kClassName<CommentsV2> = "CommentsV2";
template <> inline constexpr std::string_view kClassName<CommentV2> = "CommentV2";
template <> inline constexpr std::string_view kClassName<PicturesV2> = "PicturesV2";
template <> inline constexpr std::string_view kClassName<PictureV2> = "PictureV2";
template <> inline constexpr std::string_view kClassName<Picture> = "Picture";
template <> inline constexpr std::string_view kClassName<Enumerator> = "Enumerator";
template <> inline constexpr std::string_view kClassName<FramesV2> = "FramesV2";
template <> inline constexpr std::string_view kClassName<FrameV2> = "FrameV2";
template <> inline constexpr std::string_view kClassName<ChaptersV2> = "ChaptersV2";
template <> inline constexpr std::string_view kClassName<ChapterV2> = "ChapterV2";
template <> inline constexpr std::string_view kClassName<TableOfContentsV2> = "TableOfContentsV2";

// The variant type that stands for a C++ parameter or result type.
template <class T> constexpr VarType ScalarTypeOf()
{
    // The assertion depends on T, so it fires only for a type that reaches the last branch. Value
    // and Variant map to Any, for which ConvertTo leaves the argument as it is.
    if constexpr (std::is_void_v<T>)
        return VarType::Empty;
    else if constexpr (std::is_same_v<T, bool>)
        return VarType::Flag;
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return VarType::Byte;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return VarType::Long;
    else if constexpr (std::is_same_v<T, double>)
        return VarType::Double;
    else if constexpr (std::is_same_v<T, std::string>)
        return VarType::Text;
    else if constexpr (std::is_same_v<T, ByteString>)
        return VarType::Bytes;
    else if constexpr (std::is_same_v<T, Value> || std::is_same_v<T, Variant>)
        return VarType::Any;
    else
        static_assert(sizeof(T) == 0, "no variant type for this C++ type");
}
template <class T> struct TypeOf {
    static constexpr VarType type = ScalarTypeOf<T>();
    static constexpr std::string_view className = {};
};
// An object type also carries its class name, which ends up in the parameter and result
// descriptions.
template <class X> struct TypeOf<std::shared_ptr<X>> {
    static constexpr VarType type = VarType::Object;
    static constexpr std::string_view className = kClassName<std::remove_const_t<X>>;
};

template <class T> struct IsSharedPtr : std::false_type {
};
template <class X> struct IsSharedPtr<std::shared_ptr<X>> : std::true_type {
};

template <class T> class ClassBinding;
// Defined by each class's binding file.
template <class T> const ClassBinding<T>& BindingOf();

template <class T> class BoundObject;

// A late-bound object for a C++ object; nullptr stays Nothing.
template <class T> ObjectRef Wrap(std::shared_ptr<T> target)
{
    if (!target)
        return nullptr;
    // Each call makes a new wrapper, even for a target that was wrapped before, so whether two
    // references mean the same object has to be judged by target and not by wrapper address.
    return std::make_shared<BoundObject<T>>(std::move(target));
}

// Arguments arrive converted to their parameters' types already.
template <class P> P FromArg(const Variant& arg)
{
    if constexpr (std::is_same_v<P, bool>)
        return arg.ToFlag();
    else if constexpr (std::is_same_v<P, std::uint8_t>)
        return arg.ToByte();
    else if constexpr (std::is_same_v<P, std::int32_t>)
        return arg.ToLong();
    else if constexpr (std::is_same_v<P, double>)
        return arg.ToDouble();
    else if constexpr (std::is_same_v<P, std::string>)
        return arg.ToText();
    else if constexpr (std::is_same_v<P, ByteString>)
        return arg.ToBytes();
    else if constexpr (std::is_same_v<P, Value>)
        return arg.ToValue();
    else if constexpr (std::is_same_v<P, Variant>)
        return arg;
    else {
        // What is left must be a shared_ptr to a bound class; any other parameter type stops the
        // build here.
        static_assert(IsSharedPtr<P>::value, "no variant type for this parameter type");
        const ObjectRef object = arg.ToObject();
        // Nothing reaches the C++ member as a null pointer, so members that take objects have to
        // expect one.
        if (!object)
            return nullptr;
        P target = object->template As<typename P::element_type>();
        // The object exists but is not of the wanted class. Passing a PicturesV2 where CommentsV2
        // is wanted gives "Type mismatch: a CommentsV2 object was expected, not a PicturesV2
        // object".
        if (!target)
            throw Error(kTypeMismatch, "Type mismatch: a " + std::string(TypeOf<P>::className) +
                                           " object was expected, not a " + object->Class().name + " object");
        return target;
    }
}

template <class R> Variant ToResult(R&& result)
{
    using D = std::decay_t<R>;
    // The tests use the decayed type, so a member that returns a const reference is handled like
    // one that returns by value. Shared pointers are wrapped first, and a null one becomes
    // Nothing.
    if constexpr (std::is_same_v<D, Value>)
        return Variant::FromValue(result);
    else if constexpr (IsSharedPtr<D>::value)
        return Variant(Wrap(std::forward<R>(result)));
    else
        return Variant(std::forward<R>(result));
}

// How a row's parameter is passed; its type comes from the C++ signature.
struct Param {
    std::string_view name;
    bool byRef = false;
    bool optional = false;
    // Meaningful only when optional is true; the other factories leave it Empty.
    Variant defaultValue;
};
inline Param ByVal(std::string_view name)
{
    return {name, false, false, {}};
}
inline Param ByRef(std::string_view name)
{
    return {name, true, false, {}};
}
inline Param OptionalByRef(std::string_view name, Variant defaultValue)
{
    return {name, true, true, std::move(defaultValue)};
}

template <class P> ParamInfo DescribeParam(const Param& param)
{
    using D = std::decay_t<P>;
    // The type is that of the decayed C++ parameter, so const std::string& is described as Text.
    // byRef comes from the table row alone and has no link to whether the C++ parameter is a
    // reference.
    return ParamInfo{std::string(param.name), TypeOf<D>::type,   std::string(TypeOf<D>::className), param.byRef,
                     param.optional,          param.defaultValue};
}

// Takes the shared_ptr and not a plain reference, so that a callable such as EnumerateCollection
// can share ownership of the object.
template <class T> using Thunk = std::function<Variant(const std::shared_ptr<T>&, std::vector<Variant>&)>;

template <class T> struct Row {
    MemberInfo info;
    Thunk<T> call;

    // Callable on a temporary only, as in Method(...).AsDefault(), so the row can be moved on
    // instead of copied.
    Row AsDefault() &&
    {
        info.isDefault = true;
        return std::move(*this);
    }
    Row AsEnumerator() &&
    {
        info.isEnumerator = true;
        return std::move(*this);
    }
};

// `invoke(self, P...)` calls the C++ member; R and P are its result and
// parameter types.
template <class T, class R, class... P, class F>
Row<T> MakeRow(std::string_view name, DispId dispId, CallKind kind, std::vector<Param> params, F invoke)
{
    // The signature is known at compile time but the parameter list only at run time. This check
    // has to come before the loop over params below, which indexes the list once per C++
    // parameter. A two-parameter SetFrameV2 with one Param would throw "member table of ID3Tag:
    // SetFrameV2 has 2 parameters".
    if (params.size() != sizeof...(P))
        throw std::logic_error("member table of " + std::string(kClassName<std::remove_const_t<T>>) + ": " +
                               std::string(name) + " has " + std::to_string(sizeof...(P)) + " parameters");
    Row<T> row;
    row.info.name = name;
    row.info.dispId = dispId;
    row.info.kind = kind;
    // A void member gets VarType::Empty, meaning no result.
    row.info.result = TypeOf<std::decay_t<R>>::type;
    row.info.resultClass = TypeOf<std::decay_t<R>>::className;
    // The comma fold runs left to right, so the first C++ parameter takes params[0], the second
    // params[1]. With no parameters the fold is empty and i goes unused.
    [[maybe_unused]] std::size_t i = 0;
    (row.info.params.push_back(DescribeParam<P>(params[i++])), ...);
    // invoke is captured by copy because the callable outlives this function. args must already
    // hold one value per parameter, with defaults filled in for omitted ones, since args[I] is not
    // range-checked.
    row.call = [invoke](const std::shared_ptr<T>& self, std::vector<Variant>& args) -> Variant {
        return [&]<std::size_t... I>(std::index_sequence<I...>)->Variant
        {
            if constexpr (std::is_void_v<R>) {
                invoke(self, FromArg<std::decay_t<P>>(args[I])...);
                return {};
            } else {
                // Converted arguments are temporaries that live until ToResult has finished, so a
                // result that refers to one is still valid when converted. Nothing is written back
                // to args, and a member with a non-const reference parameter does not compile.
                return ToResult(invoke(self, FromArg<std::decay_t<P>>(args[I])...));
            }
        }
        (std::index_sequence_for<P...>{});
    };
    return row;
}

// Rows from C++ members: const and non-const member functions, and free
// functions that take the object first.
template <class T, class R, class... P>
Row<T> Method(std::string_view name, DispId dispId, R (T::*f)(P...) const, std::vector<Param> params = {})
{
    // std::forward<P> moves arguments that the member takes by value and passes references on
    // unchanged.
    return MakeRow<T, R, P...>(
        name, dispId, CallKind::Method, std::move(params),
        [f](const std::shared_ptr<T>& self, P... a) -> R { return ((*self).*f)(std::forward<P>(a)...); });
}
template <class T, class R, class... P>
Row<T> Method(std::string_view name, DispId dispId, R (T::*f)(P...), std::vector<Param> params = {})
{
    return MakeRow<T, R, P...>(
        name, dispId, CallKind::Method, std::move(params),
        [f](const std::shared_ptr<T>& self, P... a) -> R { return ((*self).*f)(std::forward<P>(a)...); });
}
template <class T, class R, class... P>
Row<T> Method(std::string_view name, DispId dispId, R (*f)(const std::shared_ptr<T>&, P...),
              std::vector<Param> params = {})
{
    return MakeRow<T, R, P...>(name, dispId, CallKind::Method, std::move(params), f);
}

// Where getter and setter share a name, only an overload without parameters fits this pointer
// type, so deduction finds the getter.
template <class T, class R> Row<T> Get(std::string_view name, DispId dispId, R (T::*f)() const)
{
    return MakeRow<T, R>(name, dispId, CallKind::PropertyGet, {},
                         [f](const std::shared_ptr<T>& self) -> R { return ((*self).*f)(); });
}
template <class T, class R> Row<T> Get(std::string_view name, DispId dispId, R (T::*f)())
{
    return MakeRow<T, R>(name, dispId, CallKind::PropertyGet, {},
                         [f](const std::shared_ptr<T>& self) -> R { return ((*self).*f)(); });
}
// For free functions that take the object first; PicturesV2 uses it for NewEnum, which needs the
// shared_ptr itself.
template <class T, class R> Row<T> Get(std::string_view name, DispId dispId, R (*f)(const std::shared_ptr<T>&))
{
    return MakeRow<T, R>(name, dispId, CallKind::PropertyGet, {}, f);
}

// Accepts only a void member with exactly one parameter. Set below differs just in the call kind
// it records.
template <class T, class P> Row<T> Let(std::string_view name, DispId dispId, void (T::*f)(P), Param param)
{
    return MakeRow<T, void, P>(name, dispId, CallKind::PropertyLet, {std::move(param)},
                               [f](const std::shared_ptr<T>& self, P a) { ((*self).*f)(std::move(a)); });
}
template <class T, class P> Row<T> Set(std::string_view name, DispId dispId, void (T::*f)(P), Param param)
{
    return MakeRow<T, void, P>(name, dispId, CallKind::PropertySet, {std::move(param)},
                               [f](const std::shared_ptr<T>& self, P a) { ((*self).*f)(std::move(a)); });
}

// Filled by position in the binding files. All five fields have the same type, so their order is
// the only thing that tells them apart.
struct ClassHeader {
    std::string_view clsid;
    std::string_view progId; // empty unless clients may create the class
    std::string_view description;
    std::string_view interfaceName;
    std::string_view iid;
};

template <class T> class ClassBinding {
public:
    ClassBinding(const ClassHeader& header, std::vector<Row<T>> rows)
    {
        info_.name = kClassName<std::remove_const_t<T>>;
        info_.clsid = header.clsid;
        info_.progId = header.progId;
        info_.creatable = !header.progId.empty();
        info_.description = header.description;
        info_.iface.name = header.interfaceName;
        info_.iface.iid = header.iid;
        // Splits each row in one step, which keeps the two vectors aligned. Sorting or inserting
        // into one alone would make a name call another member.
        for (Row<T>& row : rows) {
            info_.iface.members.push_back(std::move(row.info));
            calls_.push_back(std::move(row.call));
        }
    }

    const ClassInfo& info() const { return info_; }
    Variant Call(std::size_t index, const std::shared_ptr<T>& self, std::vector<Variant>& args) const
    {
        // index is a position in info().iface.members; at() throws std::out_of_range for one past
        // the end.
        return calls_.at(index)(self, args);
    }

private:
    ClassInfo info_;
    std::vector<Thunk<T>> calls_; // calls_[i] belongs to info_.iface.members[i]
};

template <class T> class BoundObject final : public Object {
public:
    explicit BoundObject(std::shared_ptr<T> target) : target_(std::move(target)) {}

    const ClassInfo& Class() const override { return BindingOf<T>().info(); }

protected:
    // Shares ownership but drops the type, which is why TargetType and TargetIsConst report it
    // separately.
    std::shared_ptr<const void> Target() const override { return target_; }
    const std::type_info& TargetType() const override { return typeid(T); }
    // typeid ignores const, so TargetType alone cannot tell a const target from a mutable one.
    bool TargetIsConst() const override { return std::is_const_v<T>; }
    Variant Dispatch(std::size_t index, std::vector<Variant>& args) override
    {
        return BindingOf<T>().Call(index, target_, args);
    }

private:
    std::shared_ptr<T> target_;
};

// Declared here so that files using a binding refer to the specialisation defined elsewhere. A new
// class needs a line here, a kClassName, a definition of its BindingOf and an entry in
// TypeLibrary().
template <> const ClassBinding<ID3Tag>& BindingOf<ID3Tag>();
template <> const ClassBinding<CommentsV2>& BindingOf<CommentsV2>();
template <> const ClassBinding<CommentV2>& BindingOf<CommentV2>();
template <> const ClassBinding<PicturesV2>& BindingOf<PicturesV2>();
template <> const ClassBinding<PictureV2>& BindingOf<PictureV2>();
// Picture is bound as const only, so its objects report TargetIsConst as true.
template <> const ClassBinding<const Picture>& BindingOf<const Picture>();
template <> const ClassBinding<Enumerator>& BindingOf<Enumerator>();
template <> const ClassBinding<FramesV2>& BindingOf<FramesV2>();
template <> const ClassBinding<FrameV2>& BindingOf<FrameV2>();
template <> const ClassBinding<ChaptersV2>& BindingOf<ChaptersV2>();
template <> const ClassBinding<ChapterV2>& BindingOf<ChapterV2>();
template <> const ClassBinding<TableOfContentsV2>& BindingOf<TableOfContentsV2>();

} // namespace kestrel::automation::binding
