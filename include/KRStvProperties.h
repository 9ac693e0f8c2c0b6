// Placeholder: this family is not built yet.
#ifndef KRSTV_PROPERTIES_H_
#define KRSTV_PROPERTIES_H_

#endif  // KRSTV_PROPERTIES_H_
