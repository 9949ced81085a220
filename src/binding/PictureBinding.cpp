/*
 * Exposes a decoded image to automation callers as a class whose four properties can only be read.
 * The free functions in the unnamed namespace wrap the plain data fields of the image as getters,
 * and the table in BindingOf ties each one to a member name and number. They all take a shared
 * pointer to a const Picture, so a getter can read the image but not alter it.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

namespace {

using Decoded = std::shared_ptr<const Picture>;

std::int32_t Width(const Decoded& picture)
{
    return picture->width;
}
std::int32_t Height(const Decoded& picture)
{
    return picture->height;
}
std::int32_t Channels(const Decoded& picture)
{
    return picture->channels;
}
// Returns by value, so the caller gets its own copy of the pixel bytes.
ByteString Pixels(const Decoded& picture)
{
    return picture->pixels;
}

} // namespace

// The displayable picture that PictureV2.Picture hands out: the image as the
// picture service decoded it.
template <> const ClassBinding<const Picture>& BindingOf<const Picture>()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until the program ends.
    static const ClassBinding<const Picture> binding({ids::kPictureClass,
                                                      {},
                                                      "A decoded image: width, height, channels and pixels",
                                                      "_Picture",
                                                      ids::kPictureInterface},
                                                     {
                                                         Get("Width", 1, &Width),
                                                         Get("Height", 2, &Height),
                                                         Get("Channels", 3, &Channels),
                                                         Get("Pixels", 4, &Pixels),
                                                     });
    return binding;
}

} // namespace kestrel::automation::binding
