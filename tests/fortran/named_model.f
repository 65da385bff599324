! A fixed-form user model that declares its variables through its
! configuration function and then reads its inputs and writes its
! outputs by name, calling the library by its plain Fortran names.
!
! NAMREG registers the configuration (the host keeps the table in
! word 10 of the block descriptor); NAMRUN is the calculation, told the
! host's missing-value sentinel, which every failed by-name call answers.
      SUBROUTINE NAMREG(ITABLE, IVER)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER ITABLE, IVER, IADDR, INEW, IBLOCK
      INTEGER IVALS(4)
      DOUBLE PRECISION RVALS(12)
      INTEGER NAMCFG
      EXTERNAL NAMCFG
      DATA IVALS /3, 99999999, 0, 0/
      DATA RVALS /12*0.0D0/
      INEW = 0
      IBLOCK = 1
      IADDR = LOC(NAMCFG)
      ITABLE = USRUTL_SETCONFIG(INEW, IBLOCK, IADDR, IVER, IVALS,
     &                          RVALS)
      END

      SUBROUTINE NAMRUN(NFAIL, ISENT)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER NFAIL, ISENT, IRC, N, K, NCOMP, IB, IONE, LEN
      DOUBLE PRECISION FEED, X, SUMX, DUTY
      CHARACTER*12 TEXT
      NFAIL = 0
      IB = 0
      IONE = 1
!     Inputs, by name.
      IRC = USRUTL_GET_REAL_PARAM('FEED', IONE, FEED)
      CALL CHECK(IRC .EQ. 0 .AND. FEED .EQ. 100.0D0, 'FEED', NFAIL)
      IRC = USRUTL_GET_INT_PARAM('NSTAGE', IONE, N)
      CALL CHECK(IRC .EQ. 0 .AND. N .EQ. 3, 'NSTAGE', NFAIL)
      NCOMP = USRUTL_SYMSIZ(IB, -2)
      SUMX = 0.0D0
      DO 10 K = 1, NCOMP
        IRC = USRUTL_GET_REAL_PARAM('XCOMP', K, X)
        CALL CHECK(IRC .EQ. 0, 'XCOMP', NFAIL)
        SUMX = SUMX + X
   10 CONTINUE
      CALL CHECK(SUMX .EQ. 1.0D0, 'XCOMP sums to 1', NFAIL)
!     Indices, and what is not there.
      CALL CHECK(USRUTL_GETVAR('TSTAGE', 2) .EQ. 6, 'GETVAR', NFAIL)
      CALL CHECK(USRUTL_GETVAR('NITER', 1) .EQ. 2, 'GETVAR I', NFAIL)
      CALL CHECK(USRUTL_GETVAR('TSTAGE', 4) .EQ. ISENT, 'beyond',
     &           NFAIL)
      CALL CHECK(USRUTL_GETVAR('NOPE', 1) .EQ. ISENT, 'NOPE', NFAIL)
      CALL CHECK(USRUTL_SET_INT_PARAM('FEED', IONE, 5) .EQ. ISENT,
     &           'kind mismatch', NFAIL)
!     Outputs, by name.
      DUTY = 0.0D0
      DO 20 K = 1, N
        X = FEED * K
        IRC = USRUTL_SET_REAL_PARAM('TSTAGE', K, X)
        CALL CHECK(IRC .EQ. 0, 'TSTAGE', NFAIL)
        DUTY = DUTY + X
   20 CONTINUE
      IRC = USRUTL_SET_REAL_PARAM('DUTY', IONE, DUTY)
      CALL CHECK(IRC .EQ. 0, 'DUTY', NFAIL)
      IRC = USRUTL_SET_CHAR_PARAM('STATUS', IONE, 'CONVERGED')
      CALL CHECK(IRC .EQ. 0, 'STATUS', NFAIL)
      IRC = USRUTL_SET_INT_PARAM('NITER', IONE, 7)
      CALL CHECK(IRC .EQ. 0, 'NITER', NFAIL)
!     Writes reach the block, so reads see them.
      TEXT = ' '
      IRC = USRUTL_GET_CHAR_PARAM('STATUS', IONE, TEXT, LEN)
      CALL CHECK(IRC .EQ. 0 .AND. LEN .EQ. 9 .AND.
     &           TEXT .EQ. 'CONVERGED', 'STATUS read back', NFAIL)
      IRC = USRUTL_GET_REAL_PARAM('DUTY', IONE, X)
      CALL CHECK(IRC .EQ. 0 .AND. X .EQ. 600.0D0, 'DUTY back', NFAIL)
      END
