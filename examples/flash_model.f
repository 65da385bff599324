! The flash model: a user model that declares its variables through
! FLSCFG, then reads its inputs and writes its outputs by name.
!
! FLSREG registers the configuration and answers the table, which the
! host keeps as the block's current table; FLSRUN is the calculation.
      SUBROUTINE FLSREG(ITABLE)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER ITABLE, IADDR, INEW, IBLOCK, IVER
      INTEGER IVALS(2)
      DOUBLE PRECISION RVALS(16)
      INTEGER FLSCFG
      EXTERNAL FLSCFG
!     Initial values in slot order: NTRAY = 4; the reals start at 0.
      DATA IVALS /4, 99999999/
      DATA RVALS /16*0.0D0/
      INEW = 0
      IBLOCK = 1
      IVER = 1
      IADDR = LOC(FLSCFG)
      ITABLE = USRUTL_SETCONFIG(INEW, IBLOCK, IADDR, IVER, IVALS,
     &                          RVALS)
      END

      SUBROUTINE FLSRUN()
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IRC, N, K, NCOMP, IB, IONE
      DOUBLE PRECISION P, T, Z, X
      IB = 0
      IONE = 1
      IRC = USRUTL_GET_REAL_PARAM('PFEED', IONE, P)
      IRC = USRUTL_GET_REAL_PARAM('TFEED', IONE, T)
      IRC = USRUTL_GET_INT_PARAM('NTRAY', IONE, N)
      NCOMP = USRUTL_SYMSIZ(IB, -2)
      PRINT '(A,F8.2,A,F8.2,A,I0,A)', '  flash: feed at ', P,
     &  ' bar, ', T, ' C, ', N, ' trays'
      DO 10 K = 1, N
        X = T + 5.0D0 * K
        IRC = USRUTL_SET_REAL_PARAM('TTRAY', K, X)
   10 CONTINUE
      IRC = USRUTL_SET_REAL_PARAM('FLOW', IONE, 0.8D0 * P)
      DO 20 K = 1, NCOMP
        IRC = USRUTL_GET_REAL_PARAM('Z', K, Z)
        IRC = USRUTL_SET_REAL_PARAM('Y', K, Z * K / 2.0D0)
   20 CONTINUE
      IRC = USRUTL_SET_CHAR_PARAM('PHASE', IONE, 'VAPOUR')
      PRINT '(A,I0)', '  flash: TTRAY(1) is real parameter ',
     &  USRUTL_GETVAR('TTRAY', IONE)
      END
