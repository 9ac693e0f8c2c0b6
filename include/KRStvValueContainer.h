// Placeholder: this family is not built yet.
#ifndef KRSTV_VALUECONTAINER_H_
#define KRSTV_VALUECONTAINER_H_

#endif  // KRSTV_VALUECONTAINER_H_
