// Placeholder: this family is not built yet.
#ifndef KRGEN_FACTORY_H_
#define KRGEN_FACTORY_H_

#endif  // KRGEN_FACTORY_H_
