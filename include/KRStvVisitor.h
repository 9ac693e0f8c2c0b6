// Placeholder: this family is not built yet.
#ifndef KRSTV_VISITOR_H_
#define KRSTV_VISITOR_H_

#endif  // KRSTV_VISITOR_H_
