# The reference of the Python package krstv (Sphinx, offline: autodoc and the default theme).
# Every public name of krstv gets its entry without being listed here: the directive
# krstv-names below documents krstv.__all__ (and krstv.format) as the imported package has it.
# The extension's functions take their signatures and, where the stub has one, their docstrings
# from the stubs (krstv/_*.pyi), which is what a type checker and an editor show.
import ast
import enum
import inspect
import pathlib
import re

import krstv
from docutils import nodes
from docutils.statemachine import StringList
from sphinx.util.docutils import SphinxDirective
from sphinx.util.nodes import nested_parse_with_titles

project = "krstv"
version = release = krstv.__version__
extensions = ["sphinx.ext.autodoc"]
default_role = "literal"  # `name` in a docstring is code, as the stubs write it
autodoc_member_order = "bysource"
autoclass_content = "class"  # with the constructor's description, as _docstring adds it
autodoc_inherit_docstrings = False  # a name without its own description shows as one
autodoc_typehints = "signature"
autodoc_default_options = {"members": True, "undoc-members": True, "show-inheritance": True}
html_theme = "alabaster"
html_theme_options = {"nosidebar": False, "show_relbars": True}
html_title = f"krstv {version}: the Python package"
html_show_sourcelink = False
html_copy_source = False
nitpicky = False

PACKAGE = pathlib.Path(krstv.__file__).resolve().parent


# --- The stubs: signature and docstring by qualified name ("Value.parse", "check_texts") -----

BASES: dict[str, list[str]] = {}  # a stub class's private bases, whose members it has
ATTRIBUTES: dict[str, list[tuple[str, str]]] = {}  # a stub class's annotated attributes


def _stubs() -> dict[str, tuple[str, str, str]]:
    out: dict[str, tuple[str, str, str]] = {}

    def visit(body: list[ast.stmt], prefix: str) -> None:
        for node in body:
            if isinstance(node, ast.ClassDef):
                out.setdefault(prefix + node.name, ("", "", ast.get_docstring(node) or ""))
                BASES[prefix + node.name] = [b.id for b in node.bases if isinstance(b, ast.Name)
                                             and b.id.startswith("_")]
                ATTRIBUTES[prefix + node.name] = [
                    (item.target.id, ast.unparse(item.annotation)) for item in node.body
                    if isinstance(item, ast.AnnAssign) and isinstance(item.target, ast.Name)
                    and not item.target.id.startswith("_")]
                visit(node.body, prefix + node.name + ".")
            elif isinstance(node, ast.FunctionDef):
                if any(isinstance(d, ast.Attribute) and d.attr == "setter"
                       for d in node.decorator_list):
                    continue
                args = node.args
                if args.args and args.args[0].arg in ("self", "cls") and prefix:
                    args = ast.arguments(posonlyargs=args.posonlyargs, args=args.args[1:],
                                         vararg=args.vararg, kwonlyargs=args.kwonlyargs,
                                         kw_defaults=args.kw_defaults, kwarg=args.kwarg,
                                         defaults=args.defaults)
                ret = ast.unparse(node.returns) if node.returns else ""
                out[prefix + node.name] = (f"({ast.unparse(args)})", ret,
                                           ast.get_docstring(node) or "")

    # Every stub of the package's modules (the extension's and any other's), by unqualified name.
    for stub in sorted(PACKAGE.glob("_*.pyi")):
        visit(ast.parse(stub.read_text(encoding="utf-8")).body, "")
    return out


STUBS = _stubs()


def _stub(name: str):
    """The stub entry of krstv.NAME or krstv.Class.member (a private stub base's too)."""
    key = name.removeprefix("krstv.")
    if key in STUBS:
        return STUBS[key]
    cls, _, member = key.rpartition(".")
    for base in BASES.get(cls, []):
        if f"{base}.{member}" in STUBS:
            return STUBS[f"{base}.{member}"]
    return None


def _unconstructible(name: str) -> bool:
    init = STUBS.get(name.removeprefix("krstv.") + ".__init__")
    return bool(init and "NoReturn" in init[0])


def _signature(app, what, name, obj, options, signature, return_annotation):
    stub = _stub(name)
    if what == "class":
        init = STUBS.get(name.removeprefix("krstv.") + ".__init__")
        return ("", None) if init is None or _unconstructible(name) else (init[0], None)
    if stub and stub[0] and what in ("function", "method"):
        return stub[0], (stub[1] or None)
    if signature:
        # pybind11's own: the extension's module path and the bound object left out.
        signature = re.sub(r"^\(self(: [\w.]+)?(, )?", "(", signature.replace("krstv._krstv.", ""))
    if return_annotation:
        return_annotation = return_annotation.replace("krstv._krstv.", "")
    return signature, return_annotation


def _own_doc(obj) -> str:
    """The runtime docstring without pybind11's signature lines."""
    doc = obj.__dict__.get("__doc__") if isinstance(obj, type) else getattr(obj, "__doc__", None)
    lines = inspect.cleandoc(doc or "").splitlines()
    return "\n".join(l for l in lines if not re.match(r"^\w+\(.*\)( -> .*)?$", l)).strip()


def _docstring(app, what, name, obj, options, lines):
    stub = _stub(name)
    if what == "class":
        # The class's description, then its constructor's (a stub's before the runtime's).
        parts = [stub[2] if stub and stub[2] else _own_doc(obj)]
        if not _unconstructible(name):
            init = _stub(name + ".__init__")
            parts.append(init[2] if init and init[2] else _own_doc(obj.__init__))
        text = "\n\n".join(inspect.cleandoc(p) for p in parts if p)
    else:
        text = stub[2] if stub and stub[2] else ""
    if text:
        lines[:] = inspect.cleandoc(text).splitlines()
    if what == "class":
        # An attribute the stub declares that the class itself does not have (one each object
        # sets for itself, as an exception's problems): autodoc cannot see it, so it is added.
        for attribute, annotation in ATTRIBUTES.get(name.removeprefix("krstv."), []):
            if not hasattr(obj, attribute):
                lines.extend(["", f".. py:attribute:: {attribute}", f"   :type: {annotation}"])


# --- The directive that lists every public name ----------------------------------------------

def public_names() -> list[str]:
    return sorted(set(krstv.__all__) | {"format"})


def _group(name: str) -> str:
    obj = getattr(krstv, name)
    if name in krstv._documents.__all__:
        return "documents"
    if isinstance(obj, type) and issubclass(obj, enum.Enum):
        return "enumerations"
    return "classes" if isinstance(obj, type) else "functions"


class KRStvNames(SphinxDirective):
    """krstv-names GROUP: an autodoc entry for each public name of krstv in GROUP."""

    required_arguments = 1

    def run(self) -> list[nodes.Node]:
        lines = StringList()
        for name in public_names():
            if _group(name) != self.arguments[0]:
                continue
            obj = getattr(krstv, name)
            if isinstance(obj, type) and issubclass(obj, enum.Enum):
                directive = ".. autoclass:: krstv.%s\n   :members:\n   :undoc-members:\n" \
                            "   :member-order: bysource\n   :exclude-members: __new__\n"
            elif isinstance(obj, type):
                directive = ".. autoclass:: krstv.%s\n"
            elif callable(obj):
                directive = ".. autofunction:: krstv.%s\n"
            else:
                directive = ".. autodata:: krstv.%s\n"
            for line in (directive % name + "\n").splitlines():
                lines.append(line, "<krstv-names>")
        node = nodes.section()
        node.document = self.state.document
        nested_parse_with_titles(self.state, lines, node)
        return node.children


def _bases(app, name, obj, options, bases):
    bases[:] = [b for b in bases if b.__name__ != "pybind11_object"]


def setup(app):
    app.connect("autodoc-process-bases", _bases)
    app.connect("autodoc-process-signature", _signature)
    app.connect("autodoc-process-docstring", _docstring)
    app.add_directive("krstv-names", KRStvNames)
