// Placeholder: this family is not built yet.
#ifndef KRGEN_HANDLEMAP_H_
#define KRGEN_HANDLEMAP_H_

#endif  // KRGEN_HANDLEMAP_H_
