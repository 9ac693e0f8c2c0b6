// Uses each installed library once and checks the answers.
#include <cstdio>

#include <KRGen.h>
#include <KRStv.h>
#include <Txts.h>

int main() {
    Txts::SetString(1, L"consumer");
    const KRStvValue value(Stv::eVtInt, L"+042");
    const bool ok = Txts::GetString(1) == L"consumer" && value.GetAsString() == L"42" &&
                    Gen::convert2str(true) == L"true";
    std::puts(ok ? "consumer: ok" : "consumer: FAILED");
    return ok ? 0 : 1;
}
