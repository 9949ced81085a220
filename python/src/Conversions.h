#pragma once

// How library values cross into Python and back: a frame value is None, str,
// float or bytes; byte data is bytes; texts are str (UTF-8 on the C++ side).

#include <kestrel/Value.h>

#include <pybind11/pybind11.h>

#include <cstring>
#include <string>

namespace kestrel::python {

namespace py = pybind11;

inline py::bytes ToPyBytes(const ByteString& data)
{
    return py::bytes(reinterpret_cast<const char*>(data.data()), data.size());
}

// The bytes of any object of the buffer protocol (bytes, bytearray,
// memoryview, an mmap), copied while the GIL is held.
inline ByteString FromPyBuffer(const py::buffer& data)
{
    const py::buffer_info info = data.request();
    const auto* begin = static_cast<const std::uint8_t*>(info.ptr);
    return ByteString(begin, begin + info.size * info.itemsize);
}

// A text that the library gave: invalid UTF-8 (which it should never give)
// becomes U+FFFD rather than an exception in the middle of a read.
inline py::str ToPyText(const std::string& text)
{
    PyObject* object = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (!object)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

// A file name as the system gave it: bytes that are no UTF-8 survive as
// surrogates, as os.fsdecode makes them, so the name reaches the file again.
inline py::str ToPyPath(const std::string& path)
{
    PyObject* object = PyUnicode_DecodeFSDefaultAndSize(path.data(), static_cast<Py_ssize_t>(path.size()));
    if (!object)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(object);
}

// A file name as the system takes it, bytes that need not be UTF-8.
struct FileName {
    std::string bytes;
};

} // namespace kestrel::python

namespace pybind11::detail {

// A file name from str, bytes or an os.PathLike giving either, as
// os.fsencode makes it: a str that os.listdir gave for a name that is no
// UTF-8 holds surrogate escapes, which give back the name's bytes. A name
// with a NUL byte is refused as Python's own open refuses it: the system
// would take only the part before the NUL.
template <> struct type_caster<kestrel::python::FileName> {
    PYBIND11_TYPE_CASTER(kestrel::python::FileName, const_name("str | bytes | os.PathLike"));

    bool load(handle source, bool)
    {
        object path = reinterpret_steal<object>(PyOS_FSPath(source.ptr()));
        if (!path) {
            PyErr_Clear();
            return false;
        }
        if (PyUnicode_Check(path.ptr())) {
            path = reinterpret_steal<object>(PyUnicode_EncodeFSDefault(path.ptr()));
            if (!path)
                throw error_already_set();
        }
        char* data = nullptr;
        Py_ssize_t size = 0;
        if (PyBytes_AsStringAndSize(path.ptr(), &data, &size) != 0)
            throw error_already_set();
        if (std::memchr(data, 0, static_cast<std::size_t>(size)))
            throw value_error("embedded null byte");
        value.bytes.assign(data, static_cast<std::size_t>(size));
        return true;
    }
};

template <> struct type_caster<kestrel::Value> {
    PYBIND11_TYPE_CASTER(kestrel::Value, const_name("str | float | bytes | None"));

    bool load(handle source, bool)
    {
        PyObject* object = source.ptr();
        if (object == Py_None) {
            value = kestrel::Value();
            return true;
        }
        if (PyUnicode_Check(object)) {
            Py_ssize_t size = 0;
            const char* text = PyUnicode_AsUTF8AndSize(object, &size);
            if (!text) {
                PyErr_Clear();
                return false;
            }
            value = kestrel::Value(std::string(text, static_cast<std::size_t>(size)));
            return true;
        }
        char* data = nullptr;
        Py_ssize_t size = 0;
        if (PyBytes_Check(object) && PyBytes_AsStringAndSize(object, &data, &size) == 0) {
            value = kestrel::Value(kestrel::ByteString(data, data + size));
            return true;
        }
        if (PyByteArray_Check(object)) {
            data = PyByteArray_AsString(object);
            value = kestrel::Value(kestrel::ByteString(data, data + PyByteArray_Size(object)));
            return true;
        }
        if (PyFloat_Check(object) || PyLong_Check(object)) {
            const double number = PyFloat_AsDouble(object);
            if (number == -1.0 && PyErr_Occurred()) {
                PyErr_Clear();
                return false;
            }
            value = kestrel::Value(number);
            return true;
        }
        return false;
    }

    static handle cast(const kestrel::Value& source, return_value_policy, handle)
    {
        switch (source.kind()) {
        case kestrel::Value::Kind::Empty:
            return none().release();
        case kestrel::Value::Kind::Text:
            return kestrel::python::ToPyText(source.text()).release();
        case kestrel::Value::Kind::Number:
            return PyFloat_FromDouble(source.number());
        case kestrel::Value::Kind::Bytes:
            return kestrel::python::ToPyBytes(source.bytes()).release();
        }
        return none().release();
    }
};

} // namespace pybind11::detail
