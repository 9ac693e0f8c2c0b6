# Faults of the storage variable container's index by name (its flat tables, its lazy build and
# the registry that holds it), caught by the container's tests and the reliability tests.
GROUP = "core/name-index/"
TARGETS = ["KRStvStorageVariableContainerTest", "KRStvAllocFailureTest", "KRStvThreadTest"]
TESTS = "^(KRStvStorageVariableContainerTest|KRStvAllocFailureTest|KRStvThreadTest)$"

INDEX = "src/containers/KRStvNameIndex.cpp"
CONTAINER = "src/containers/KRStvStorageVariableContainer.cpp"

FAULTS = [
    ("backward shift: an entry whose home is the freed slot stays", INDEX,
     [("const std::size_t home = HomeOf(m_byName[j].m_hash);\n"
       "        if (((j - home) & mask) >= ((j - slot) & mask)) {",
       "const std::size_t home = HomeOf(m_byName[j].m_hash);\n"
       "        if (((j - home) & mask) > ((j - slot) & mask)) {")], False),
    ("backward shift of handles: an entry whose home is the freed slot stays", INDEX,
     [("const std::size_t home = HomeOfHandle(m_byHandle[j].m_h);\n"
       "        if (((j - home) & mask) >= ((j - slot) & mask)) {",
       "const std::size_t home = HomeOfHandle(m_byHandle[j].m_h);\n"
       "        if (((j - home) & mask) > ((j - slot) & mask)) {")], False),
    ("backward shift: a moved entry also left where it was", INDEX,
     [("m_byName[slot] = m_byName[j];\n            m_byName[j].m_hash = 0;\n",
       "m_byName[slot] = m_byName[j];\n")], False),
    ("backward shift: the walk ends at the first entry that stays", INDEX,
     [("            m_byName[slot] = m_byName[j];\n            m_byName[j].m_hash = 0;\n"
       "            slot = j;\n        }\n",
       "            m_byName[slot] = m_byName[j];\n            m_byName[j].m_hash = 0;\n"
       "            slot = j;\n        } else {\n            break;\n        }\n")], False),
    ("growth: the handles not placed again", INDEX,
     [("            PutHandle(entry);\n", "")], False),
    ("growth: one bit too many for a home slot", INDEX,
     [("c > 1; c /= 2", "c > 0; c /= 2")], False),
    ("replace: the handle's hash not updated on a rename", INDEX,
     [("    m_byHandle[slot].m_hash = hash;\n", "")], False),
    ("replace: same name, the old variable kept", INDEX,
     [("        m_byName[at].m_pStv = pStv;\n", "")], False),
    ("find: a renamed variable still found under its old name", INDEX,
     [(" && m_byName[i].m_pStv->GetName() == name", "")], False),
    ("find: handles in table order", INDEX,
     [("        std::sort(handles.begin(), handles.end());\n", "")], False),
    ("lazy build: the stored variables left out", CONTAINER,
     [("                index.Insert(pos->first, pos->second);\n", "")], False),
    ("container: Clear keeps the index's entries", CONTAINER,
     [("        pIndex->Clear();\n", "")], False),
    ("container: destruction keeps the index", CONTAINER,
     [("    Stv::detail::UnregisterNameIndex(this);\n", "")], False),
    ("container: a variable added to a built index not indexed", CONTAINER,
     [("    if (pIndex == nullptr) {\n        return;\n    }\n    try {",
       "    if (pIndex != nullptr) {\n        return;\n    }\n    try {")], False),
    ("container: DeleteStv leaves the entry", CONTAINER,
     [("        pIndex->Erase(h);\n", "")], False),
    ("container: SetStv over a stored variable not indexed again", CONTAINER,
     [("            pIndex->Replace(h, pStv);\n", "")], False),
    ("container: a failed index insert keeps the variable", CONTAINER,
     [("        m_mapStv.Remove(h);\n        KRGenHmDelete<KRStvStorageVariable*>{}(pStv);\n",
       "")], False),
]
