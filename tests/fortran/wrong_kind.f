C     A fixed-form model compiled without -fdefault-integer-8 that
C     includes usrutl.fi: the include file refuses it.
      SUBROUTINE USRRUN(IBLOCK)
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK, IRC, IONE
      DOUBLE PRECISION T
      IONE = 1
      IRC = USRUTL_GET_REAL_PARAM('T', IONE, T)
      IBLOCK = IRC
      END
