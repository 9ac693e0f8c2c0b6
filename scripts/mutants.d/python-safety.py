# Faults in what keeps the Python package safe from ordinary Python code: the deallocation and
# traversal of collected objects, the guard against uninitialised objects, the lookup of a
# container's variable objects, pickling, the handle -1, and the errors of wrong arguments.
GROUP = "python/"
TARGETS = ["krstv_python", "krstv_python_plain", "krstv_demo", "krstv", "krstv_demo_module"]
TESTS = "^python_tests(_plain)?$"

COLLECTION = "python/src/collection.cpp"
CONTAINERS = "python/src/containers.cpp"
HEADER = "python/src/KRStvPy.h"

FAULTS = [
    ("dealloc: the object left tracked while it is freed", COLLECTION,
     [("        PyObject_GC_UnTrack(self);\n", "        (void)self;\n")], False),
    ("traverse: only the first C++ part of an object visited", COLLECTION,
     [("            f(*ops, vh.value_ptr());\n        }\n    }",
       "            f(*ops, vh.value_ptr());\n        }\n        break;\n    }")], False),
    ("guard: a part checked only when its class is exactly the argument's", HEADER,
     [("PyType_IsSubtype(vh.type->type, info->type) != 0 &&", "vh.type->type == info->type &&")],
     False),
    ("guard: only the first bound base checked", HEADER,
     [("    for (const value_and_holder& vh : values_and_holders(inst)) {\n",
       "    for (const value_and_holder& vh : values_and_holders(inst)) {\n"
       "        if (vh.index > 0) {\n            break;\n        }\n")], False),
    ("lookup: a variable object being freed handed out again", CONTAINERS,
     [("if (Py_REFCNT(found->second.second) > 0) {", "if (Py_REFCNT(found->second.second) >= 0) {")],
     False),
    ("set: the replaced object let go from a destructor", CONTAINERS,
     [("        Refs gone;\n        Leave(h, &gone);\n        Adopt(var, std::move(self), h);\n"
       "        gone.Release();\n",
       "        struct Gone {\n            Refs refs;\n            ~Gone() { refs.Release(); }\n"
       "        } gone;\n        Leave(h, &gone.refs);\n        Adopt(var, std::move(self), h);\n")],
     False),
    ("set: -1 taken as a handle", CONTAINERS,
     [("        if (h == -1) {\n            throw py::value_error(",
       "        if (h < -1) {\n            throw py::value_error(")], False),
    ("iterator: its container not shown to the collector", CONTAINERS,
     [("            Py_VISIT(it.m_owner.ptr());\n", "            (void)it;\n")], False),
    ("iterator: pickling not refused", CONTAINERS, [("    RefusePickling(iterator);\n", "")],
     False),
    ("documents: what is no container a RuntimeError", CONTAINERS,
     [('throw py::type_error("container: expected StorageVariableContainer, got " + got);',
       'throw std::runtime_error("container: expected StorageVariableContainer, got " + got);')],
     False),
    ("value: protocols 0 and 1 left to copyreg", "python/src/values.cpp",
     [('.def("__reduce_ex__", [](const KRStvValue& v, const py::object&) {',
       '.def("_reduce_ex", [](const KRStvValue& v, const py::object&) {')], False),
    ("registration: no warning when collected open", "python/src/factory.cpp",
     [("[](Registration& r) { r.WarnIfOpen(); }", "nullptr")], False),
    ("repr: an uninitialised variable shown through its C++ part", "python/src/variables.cpp",
     [("    const PyVar* v = Initialised<PyVar>(self);\n    if (v == nullptr) {\n"
       "        return PlainRepr(self);\n    }\n",
       "    const PyVar* v = &self.cast<const PyVar&>();\n")], False),
]
